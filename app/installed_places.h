// Where an installed program finds its shared files, relative to its own folder: the build
// sets them from the install layout (packaging/CMakeLists.txt).
#pragma once

#ifndef TSUMIKI_INSTALLED_SAMPLES
#define TSUMIKI_INSTALLED_SAMPLES "../share/tsumikifude"
#endif
#ifndef TSUMIKI_INSTALLED_LOCALE
#define TSUMIKI_INSTALLED_LOCALE "../share/locale"
#endif

constexpr const char kInstalledSamples[] = TSUMIKI_INSTALLED_SAMPLES;
constexpr const char kInstalledLocale[] = TSUMIKI_INSTALLED_LOCALE;
