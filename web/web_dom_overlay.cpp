#include "web/web_dom_overlay.h"

namespace boramsol {

WebDomOverlay* apply_web_dom_overlay(ChoiceGame&, std::string) { return nullptr; }

}  // namespace boramsol
