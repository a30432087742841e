#include "app/window_fit.h"

#include <wx/window.h>

#include <algorithm>

void growToFitChildren(wxWindow* window, int margin) {
  wxSize needed = window->GetClientSize();
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel()) continue;
    const wxRect place = child->GetRect();
    needed.x = std::max(needed.x, place.GetRight() + 1 + margin);
    needed.y = std::max(needed.y, place.GetBottom() + 1 + margin);
  }
  if (needed != window->GetClientSize()) window->SetClientSize(needed);
}
