// SPDX-License-Identifier: MIT
#include "search/reference/expression_evaluator.hpp"

#include <fparser.hh>

namespace morvane {

ExpressionEvaluator::ExpressionEvaluator() : parser_(std::make_unique<FunctionParser>()) {}

ExpressionEvaluator::~ExpressionEvaluator() = default;

std::optional<double> ExpressionEvaluator::Evaluate(const char* text) {
  // The texts never use x; the parser still wants a value for it.
  static const std::string kVariables = "x";
  const double x = 0;
  if (parser_->Parse(text, kVariables, false) >= 0) return std::nullopt;
  const double value = parser_->Eval(&x);
  if (parser_->EvalError() != 0) return std::nullopt;
  return value;
}

}  // namespace morvane
