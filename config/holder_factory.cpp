#include "config/holder_factory.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TranscodingException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <boost/pointer_cast.hpp>

#include "config/element_registry.h"
#include "items/text_rules.h"
#include "text/cp932.h"

namespace Tsumiki {

using namespace xercesc;

namespace {

// Longest attribute value an item receives, in Shift_JIS bytes.
constexpr XMLSize_t kMaxValueBytes = 1023;
// Transcoder block size and the chunk converted at a time.
constexpr XMLSize_t kBlockSize = 1024;

// XMLCh text in the local code page; released at once.
std::string localText(const XMLCh* text) {
  if (!text) return std::string();
  char* converted = XMLString::transcode(text);
  std::string result = converted ? converted : "";
  XMLString::release(&converted);
  return result;
}

// XMLCh text as UTF-8, for messages a person reads.
std::string utf8Text(const XMLCh* text) {
  if (!text) return std::string();
  try {
    TranscodeToStr utf8(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
  } catch (...) {
    return localText(text);
  }
}

std::string describe(const std::string& element, const std::string& attribute,
                     const std::string& reason) {
  return "attribute \"" + attribute + "\" of element \"" + element + "\" " + reason;
}

}  // namespace

TAttributeError::TAttributeError(std::string element, std::string attribute, std::string reason,
                                 long line, long column)
    : TDocumentError(describe(element, attribute, reason), line, column),
      elementName(std::move(element)),
      attributeName(std::move(attribute)),
      why(std::move(reason)) {}

TNestingError::TNestingError(const std::string& element, long line, long column)
    : TDocumentError("element \"" + element + "\" is nested more than " +
                         std::to_string(THolderFactory::kMaxNesting) + " elements deep",
                     line, column) {}

TExternalEntityError::TExternalEntityError(const std::string& systemId, long line, long column)
    : TDocumentError("refused to read the external DTD or entity \"" + systemId +
                         "\": a configuration must be one self-contained file",
                     line, column) {}

THolderFactory::THolderFactory() = default;

// The transcoder goes before the library could ever be terminated (it never is).
THolderFactory::~THolderFactory() = default;

void THolderFactory::prepare() {
  // Register fails harmlessly for a name already there; a second load reuses the registry.
  for (std::size_t i = 0; i < elementEntryCount(); ++i) {
    itemFactory.Register(elementEntries()[i].name, elementEntries()[i].create);
  }
  XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale);
  if (!valueTranscoder) {
    XMLTransService::Codes code = XMLTransService::Ok;
    valueTranscoder.reset(XMLPlatformUtils::fgTransService->makeNewTranscoderFor(
        "Shift_JIS", code, kBlockSize, XMLPlatformUtils::fgMemoryManager));
    if (!valueTranscoder || code != XMLTransService::Ok) {
      valueTranscoder.reset();
      throw TTranscoderError("the XML library has no Shift_JIS transcoder");
    }
  }
  openItems.clear();
  rootHolder.reset();
  documentLocator = nullptr;
  currentElement.clear();
  currentLine = currentColumn = 0;
}

boost::shared_ptr<THolder> THolderFactory::parse(const InputSource* source,
                                                 const std::string& path) {
  SecurityManager limits;  // outlives the reader that refers to it
  limits.setEntityExpansionLimit(kMaxEntityExpansions);
  std::unique_ptr<SAX2XMLReader> reader(
      XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager, nullptr));
  reader->setContentHandler(this);
  // Only the document itself is read: no external DTD (validation would load it anyway), no
  // default resolution of entities (files or URLs); whatever still asks for one is refused.
  reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
  // Schema hints (xsi:schemaLocation) are for editors: not followed, not an error.
  reader->setFeature(XMLUni::fgXercesSchema, false);
  reader->setFeature(XMLUni::fgXercesLoadSchema, false);
  reader->setEntityResolver(this);
  reader->setLexicalHandler(this);
  reader->setProperty(XMLUni::fgXercesSecurityManager, &limits);
  // Without an error handler this reader stops silently at a fatal error and the load would
  // look like a success. DefaultHandler throws fatal errors and ignores the others.
  reader->setErrorHandler(this);
  if (source) {
    reader->parse(*source);
  } else {
    reader->parse(path.c_str());
  }
  documentLocator = nullptr;  // it belonged to the reader
  if (openItems.empty()) return boost::shared_ptr<THolder>();
  return boost::dynamic_pointer_cast<THolder>(openItems.front());
}

boost::shared_ptr<THolder> THolderFactory::create(std::string path) {
  prepare();
  return parse(nullptr, path);
}

boost::shared_ptr<THolder> THolderFactory::createFromMemory(const std::string& document,
                                                            const std::string& systemId) {
  prepare();
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()), document.size(),
                           systemId.c_str());
  return parse(&source, systemId);
}

void THolderFactory::setDocumentLocator(const Locator* locator) { documentLocator = locator; }

InputSource* THolderFactory::resolveEntity(const XMLCh*, const XMLCh* systemId) {
  throw TExternalEntityError(
      utf8Text(systemId), documentLocator ? static_cast<long>(documentLocator->getLineNumber()) : 0,
      documentLocator ? static_cast<long>(documentLocator->getColumnNumber()) : 0);
}

void THolderFactory::startDTD(const XMLCh*, const XMLCh*, const XMLCh* systemId) {
  if (systemId && *systemId) resolveEntity(nullptr, systemId);
}

std::string THolderFactory::attributeValue(const XMLCh* original,
                                           const std::string& attributeName) {
  std::basic_string<XMLCh> folded(original, XMLString::stringLen(original));
  // Linux input methods and editors write JIS X 0208's forms of some characters; folding them
  // to Windows' look-alikes keeps a file typed on Linux loadable.
  for (XMLCh& c : folded) c = static_cast<XMLCh>(windowsShiftJisForm(c));
  const XMLCh* value = folded.c_str();
  const long line = documentLocator ? static_cast<long>(documentLocator->getLineNumber()) : 0;
  const long column = documentLocator ? static_cast<long>(documentLocator->getColumnNumber()) : 0;
  std::string result;
  XMLSize_t left = XMLString::stringLen(value);
  XMLByte chunk[kBlockSize * 2];
  while (left > 0) {
    XMLSize_t eaten = 0;
    XMLSize_t written = 0;
    try {
      written = valueTranscoder->transcodeTo(value, left < kBlockSize ? left : kBlockSize, chunk,
                                             sizeof chunk, eaten, XMLTranscoder::UnRep_Throw);
    } catch (const TranscodingException&) {
      throw TAttributeError(currentElement, attributeName, "has a character with no Shift_JIS form",
                            line, column);
    }
    if (eaten == 0) {
      throw TAttributeError(currentElement, attributeName, "could not be converted to Shift_JIS",
                            line, column);
    }
    result.append(reinterpret_cast<const char*>(chunk), written);
    if (result.size() > kMaxValueBytes) {
      throw TAttributeError(currentElement, attributeName, "is longer than 1023 bytes in Shift_JIS",
                            line, column);
    }
    value += eaten;
    left -= eaten;
  }
  // The items take NUL-terminated text: nothing after a NUL would reach them.
  return result.substr(0, result.find('\0'));
}

void THolderFactory::startElement(const XMLCh*, const XMLCh* localname, const XMLCh*,
                                  const Attributes& attrs) {
  const std::string name = toLowerAscii(localText(localname));
  currentElement = toLowerAscii(utf8Text(localname));
  currentLine = documentLocator ? static_cast<long>(documentLocator->getLineNumber()) : 0;
  currentColumn = documentLocator ? static_cast<long>(documentLocator->getColumnNumber()) : 0;
  // Below the document element, openItems holds it twice: its size is the new element's depth.
  if (openItems.size() > kMaxNesting) {
    throw TNestingError(
        currentElement, documentLocator ? static_cast<long>(documentLocator->getLineNumber()) : 0,
        documentLocator ? static_cast<long>(documentLocator->getColumnNumber()) : 0);
  }
  boost::shared_ptr<TItem> item(itemFactory.CreateObject(name));
  TElementRead read;
  if (observer) {
    read.name = currentElement;
    read.line = documentLocator ? static_cast<long>(documentLocator->getLineNumber()) : 0;
    read.column = documentLocator ? static_cast<long>(documentLocator->getColumnNumber()) : 0;
  }
  // What the item notes while it sets itself up belongs to this element.
  TLoadNotes notes;

  for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
    std::string attributeName = localText(attrs.getQName(i));
    std::string value = attributeValue(attrs.getValue(i), attributeName);
    if (observer) read.attributes.emplace_back(attributeName, value);
    item->setAttribute(attributeName, value);
  }

  const bool isDocumentElement = openItems.empty();
  if (isDocumentElement) {
    openItems.push_back(item);
    rootHolder = boost::dynamic_pointer_cast<THolder>(item);
  }
  item->setHolder(rootHolder);
  if (!isDocumentElement) openItems.back()->addChild(item);
  openItems.push_back(item);
  notes.passOn();
  if (observer) {
    read.notes = notes.notes();
    observer->elementStarted(read);
  }
}

void THolderFactory::endElement(const XMLCh*, const XMLCh*, const XMLCh*) {
  if (observer) observer->elementEnded();
  // The bottom entry is the document element's own copy: it stays for create to return.
  if (openItems.size() > 1) openItems.pop_back();
}

}  // namespace Tsumiki
