#include "search/run_settings.hpp"
#include "search/expression_templates.hpp"

#include <stdexcept>
#include <string>

namespace morvane {

RunSettings MakeRunSettings(int rowItem, std::int32_t targetYear, std::int32_t tolerance,
                            const OptionBoxes& options) {
  RunSettings run;
  ExpressionTemplate(rowItem);  // throws for an unknown row
  LoadTemplate(rowItem, run.templateText, run.templateLength);
  const char* text = run.templateText.data();
  run.signSlotCount = static_cast<std::uint8_t>(CountMarkers(text, run.templateLength, '$'));
  run.factorialSlotCount = static_cast<std::uint8_t>(CountMarkers(text, run.templateLength, 'f'));
  run.signCodeCount = std::uint32_t{1} << (2 * run.signSlotCount);
  run.factorialMaskCount = options.factorials ? std::uint32_t{1} << run.factorialSlotCount : 1;
  run.targetYear = targetYear;
  run.tolerance = tolerance;
  run.options = options;
  run.plainPass = !options.anyBrackets() && !options.factorials;
  run.factorialOnlyPass = !options.anyBrackets() && options.factorials;
  return run;
}

}  // namespace morvane
