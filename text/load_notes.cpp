/*
 * Keeps a per-thread stack of collectors linked through previous, with installed as its top.
 */
#include "text/load_notes.h"

namespace Tsumiki {
namespace {

thread_local TLoadNotes* installed = nullptr;

}  // namespace

TLoadNotes::TLoadNotes() : previous(installed) { installed = this; }

// Dropping collectors out of order would leave installed pointing at a destroyed one.
TLoadNotes::~TLoadNotes() { installed = previous; }

void TLoadNotes::passOn() const {
  if (!previous) return;
  previous->collected.insert(previous->collected.end(), collected.begin(), collected.end());
}

void TLoadNotes::note(std::string text, bool checkOnly) {
  if (installed) installed->collected.push_back(TLoadNote{std::move(text), checkOnly});
}

}  // namespace Tsumiki
