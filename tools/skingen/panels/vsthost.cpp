// The plug-in host's panel.
#include "../skinPanels.h"

namespace {

using K = skin::Kind;

// The trims use the same param numbers as the tube stage in utility.cpp, 202 for input and 28 for
// output. The text and the drop-down have no range, so zeros fill those places to let the final
// 280 reach the last field.
const skin::PanelRows rows("vsthost", [] {
    return std::vector<skin::Panel>{
        {"vsthost", "IDS_VSTHOST_GUI", 2, "HOST", "VST 2 plug-in rack", 0x1d2126, 0xe4e8ee, 0x7ad0a0,
         skin::Finish::Brushed, 674, 5, "VST host",
         "Runs one VST 2 plug-in inside the chain, with input and output trims around it.",
         {{K::Text, "IDS_PRODUCTNAME", 370, 36, "Vorlance VST host", 0, -1, 0, 0, 0, 280},
          {K::Button, "IDS_LOAD", 554, 36, "", 72, 147},
          {K::Button, "IDS_OPEN_GUI", 622, 36, "", 182, 255},
          {K::DropDown, "IDS_DROPDOWN_PRESETS", 370, 90, "PROGRAM", 1, 139, 0, 0, 0, 280},
          {K::Knob, "IDS_INPUT", 560, 90, "INPUT", 3, 202, -32, 32, 0},
          {K::Knob, "IDS_OUTPUT", 622, 90, "OUTPUT", 3, 28, -32, 32, 0}}},
    };
});

}  // namespace
