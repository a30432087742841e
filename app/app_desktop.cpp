#include "app/app_desktop.h"

#if defined(TSUMIKI_HAVE_INPUTPILOT) && defined(_WIN32)
#include "inputpilot/win32/inputpilot.h"
#elif defined(TSUMIKI_HAVE_INPUTPILOT)
#include "inputpilot/inputpilot.h"
#endif

AppDesktop::AppDesktop(std::unique_ptr<Tsumiki::Desktop> keys,
                       std::function<void(Tsumiki::FrameRequest)> frames)
    : keys(std::move(keys)), frames(std::move(frames)) {}

#ifdef TSUMIKI_HAVE_INPUTPILOT
void AppDesktop::setImeStatus(Tsumiki::ImeRequest request) {
  switch (request) {
    case Tsumiki::ImeRequest::On:
      SetCurrentWindowImeOn();
      break;
    case Tsumiki::ImeRequest::Off:
      SetCurrentWindowImeOff();
      break;
    case Tsumiki::ImeRequest::AlphaNumeric:
      SetCurrentWindowImeAlphaNum();
      break;
    case Tsumiki::ImeRequest::Native:
      SetCurrentWindowImeNative();
      break;
  }
}

void AppDesktop::inputIme(const std::string& text) { InputIme(text.c_str()); }
#else
void AppDesktop::setImeStatus(Tsumiki::ImeRequest) {}
void AppDesktop::inputIme(const std::string&) {}
#endif
