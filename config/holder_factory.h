// The configuration reader: a SAX2 content handler that builds the item tree.
#pragma once

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/TransService.hpp>

#include <loki/Factory.h>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/read_observer.h"
#include "items/holder.h"
#include "items/item.h"

namespace Tsumiki {

// A fault at a place in the document: what() says what, line() and column() where (0 when
// unknown). The faults below are all of this kind.
class TDocumentError : public std::runtime_error {
 public:
  TDocumentError(const std::string& what, long line, long column)
      : std::runtime_error(what), lineNumber(line), columnNumber(column) {}
  long line() const { return lineNumber; }
  long column() const { return columnNumber; }

 private:
  long lineNumber;
  long columnNumber;
};

// An attribute value the items cannot take: longer than 1023 Shift_JIS bytes, or holding a
// character with no Shift_JIS form. Thrown out of THolderFactory::create.
class TAttributeError : public TDocumentError {
 public:
  TAttributeError(std::string element, std::string attribute, std::string reason, long line,
                  long column);
  const std::string& element() const { return elementName; }
  const std::string& attribute() const { return attributeName; }
  const std::string& reason() const { return why; }

 private:
  std::string elementName;
  std::string attributeName;
  std::string why;
};

// Elements nested deeper than THolderFactory::kMaxNesting. Thrown out of THolderFactory::create.
class TNestingError : public TDocumentError {
 public:
  TNestingError(const std::string& element, long line, long column);
};

// The document asks for an external DTD or entity (a file or a URL): the reader fetches none.
// Thrown out of THolderFactory::create.
class TExternalEntityError : public TDocumentError {
 public:
  TExternalEntityError(const std::string& systemId, long line, long column);
};

// The Xerces-C transcoding service has no "Shift_JIS" transcoder.
class TTranscoderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One load of one configuration. Make it, call create once, keep the holder, let it go; the
// tree lives on through the holder. Every failure leaves create as an exception: the XML
// library's (parse errors as xercesc::SAXParseException, others as xercesc::XMLException),
// the item factory's ("Unknown Type"; failedElement() names the element), TAttributeError,
// TNestingError, TExternalEntityError, TTranscoderError. The partly built tree is released
// with the factory.
//
// The reader reads the one file it is given and nothing else: no external DTD, no external
// entity, nothing from the network; entity expansion is capped (kMaxEntityExpansions), so a
// small file cannot make the load run for minutes.
// GUI thread only.
class THolderFactory : public xercesc::DefaultHandler {
 public:
  using ItemFactory = Loki::Factory<TItem, std::string>;
  // What the item factory throws for an unregistered element name.
  using UnknownTypeError = Loki::DefaultFactoryError<std::string, TItem>::Exception;
  // Most elements open at once, the document element included. Items run, answer guide words
  // and are released recursively, one call per level, so a deeper tree could overflow the stack.
  static constexpr std::size_t kMaxNesting = 1000;
  // Entity references the reader expands in one document before it gives up.
  static constexpr std::size_t kMaxEntityExpansions = 10000;

  THolderFactory();
  ~THolderFactory() override;
  THolderFactory(const THolderFactory&) = delete;
  THolderFactory& operator=(const THolderFactory&) = delete;

  // Reads the file at `path` (a local path). Empty when the document element is not
  // "configuration" (in any letter case).
  boost::shared_ptr<THolder> create(std::string path);
  // The same for a document held in memory; `systemId` names it in the parser's errors.
  boost::shared_ptr<THolder> createFromMemory(const std::string& document,
                                              const std::string& systemId);

  // Hears of every element as it is made; not owned. Set before create.
  void setObserver(TReadObserver* watcher) { observer = watcher; }

  // The lower-cased name of the element being made when the item factory threw, and where
  // its start tag ends (0 when unknown).
  const std::string& failedElement() const { return currentElement; }
  long failedLine() const { return currentLine; }
  long failedColumn() const { return currentColumn; }

  void startElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname,
                    const xercesc::Attributes& attrs) override;
  void endElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname) override;
  // Kept only to name the position of an attribute error.
  void setDocumentLocator(const xercesc::Locator* locator) override;
  // Refuses a document type that names an external DTD, and every external entity (both
  // throw TExternalEntityError): the text they stand for is never read, so the document
  // could not mean what it says.
  void startDTD(const XMLCh* name, const XMLCh* publicId, const XMLCh* systemId) override;
  xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;

 private:
  void prepare();
  boost::shared_ptr<THolder> parse(const xercesc::InputSource* source, const std::string& path);
  std::string attributeValue(const XMLCh* value, const std::string& attributeName);

  std::vector<boost::shared_ptr<TItem>> openItems;
  ItemFactory itemFactory;
  boost::shared_ptr<THolder> rootHolder;
  std::unique_ptr<xercesc::XMLTranscoder> valueTranscoder;
  const xercesc::Locator* documentLocator = nullptr;
  std::string currentElement;
  long currentLine = 0;
  long currentColumn = 0;
  TReadObserver* observer = nullptr;
};

}  // namespace Tsumiki
