// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

class FunctionParser;

namespace morvane {

// The expression parser that evaluates every candidate in double precision.
// One per pass: not safe to share between threads.
class ExpressionEvaluator {
 public:
  ExpressionEvaluator();
  ~ExpressionEvaluator();
  ExpressionEvaluator(const ExpressionEvaluator&) = delete;
  ExpressionEvaluator& operator=(const ExpressionEvaluator&) = delete;

  // The text's value; nothing when its evaluation fails (a zero divisor).
  std::optional<double> Evaluate(const char* text);

 private:
  std::unique_ptr<FunctionParser> parser_;
};

}  // namespace morvane
