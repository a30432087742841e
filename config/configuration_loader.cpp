#include "config/configuration_loader.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include <functional>

#include "config/holder_factory.h"
#include "text/file_system.h"

namespace Tsumiki {

using namespace xercesc;

namespace {

std::string utf8(const XMLCh* text) {
  if (!text) return std::string();
  try {
    TranscodeToStr converted(text, "UTF-8");
    return std::string(reinterpret_cast<const char*>(converted.str()), converted.length());
  } catch (...) {
    return "(message not readable)";
  }
}

std::string position(const std::string& file, long line, long column) {
  if (line <= 0) return file;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Messages may quote the document (an encoding name, say), line breaks and all: the error
// stays one line.
TConfigurationLoad failure(const std::string& message) {
  TConfigurationLoad result;
  for (char c : message) {
    if (c == '\n') {
      result.error += "\\n";
    } else if (c == '\r') {
      result.error += "\\r";
    } else {
      result.error += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  return result;
}

TConfigurationLoad load(const std::string& name, TReadObserver* observer,
                        const std::function<boost::shared_ptr<THolder>(THolderFactory&)>& read) {
  THolderFactory factory;
  factory.setObserver(observer);
  TLoadNotes notes;
  try {
    TConfigurationLoad result;
    result.holder = read(factory);
    result.notes = notes.notes();
    if (!result.holder) return failure(name + ": no configuration element");
    return result;
  } catch (const SAXParseException& e) {
    return failure(position(name, static_cast<long>(e.getLineNumber()),
                            static_cast<long>(e.getColumnNumber())) +
                   ": " + utf8(e.getMessage()));
  } catch (const XMLException& e) {
    return failure(name + ": " + utf8(e.getMessage()));
  } catch (const THolderFactory::UnknownTypeError& e) {
    return failure(position(name, factory.failedLine(), factory.failedColumn()) + ": " + e.what() +
                   " \"" + factory.failedElement() + "\"");
  } catch (const TDocumentError& e) {
    return failure(position(name, e.line(), e.column()) + ": " + e.what());
  } catch (const OutOfMemoryException&) {
    return failure(name + ": out of memory while reading");
  } catch (const std::exception& e) {
    return failure(name + ": " + e.what());
  } catch (...) {
    return failure(name + ": unexpected failure while reading");
  }
}

}  // namespace

TConfigurationLoad loadConfigurationFile(const std::string& path, TReadObserver* observer) {
  // Read through the file layer, which opens UTF-8 names on every platform (the XML library
  // would take them in the ANSI code page on Windows). What it cannot read, the library opens
  // and reports in its own words, as before.
  std::string document;
  const FileRead read = readDictionaryFile(path, document);
  if (read.status == FileRead::Read) return loadConfigurationText(document, path, observer);
#ifdef _WIN32
  // The library would name a path rooted at the current drive ("/Users/...") as one under the
  // current folder.
  if (read.status != FileRead::NotRegular)
    return failure(path + ": unable to open primary document entity '" + path + "'");
#endif
  return load(path, observer, [&](THolderFactory& factory) { return factory.create(path); });
}

TConfigurationLoad loadConfigurationText(const std::string& document, const std::string& name,
                                         TReadObserver* observer) {
  return load(name, observer,
              [&](THolderFactory& factory) { return factory.createFromMemory(document, name); });
}

std::vector<std::string> startupMessages(const TConfigurationLoad& load) {
  std::vector<std::string> lines;
  for (const TLoadNote& note : load.notes)
    if (!note.checkOnly) lines.push_back(note.text);
  return lines;
}

}  // namespace Tsumiki
