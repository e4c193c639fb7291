// SPDX-License-Identifier: MIT
#include "search/compiled/compiled_pass.hpp"

namespace morvane {

// Each build of the kernel has its own namespace.
namespace portable_kernel {
// Chooses at run time which build of the compiled pass does the work. Each public entry point
// takes a kernel and forwards its other arguments unchanged to the function of the same name in
// that build's namespace. Those functions are declared here by hand, so a change to their
// parameters must be made here too. A request for the x86-64-v3 build falls back to the portable
// one when it is not compiled in or the processor cannot run it.
void CompiledPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome);
std::optional<HitLine> CompiledCandidate(const RunSettings& run, std::uint32_t signCode,
                                         const Placement& placement, std::uint32_t mask);
void CompiledHits(const RunSettings& run, std::uint32_t signCode, const PlacementChoice& chosen,
                  std::vector<CompiledHit>& found);
}  // namespace portable_kernel
#if defined(MORVANE_X86_64_V3_KERNEL)
namespace x86_64_v3_kernel {
void CompiledPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome);
std::optional<HitLine> CompiledCandidate(const RunSettings& run, std::uint32_t signCode,
                                         const Placement& placement, std::uint32_t mask);
void CompiledHits(const RunSettings& run, std::uint32_t signCode, const PlacementChoice& chosen,
                  std::vector<CompiledHit>& found);
}  // namespace x86_64_v3_kernel
#endif

bool KernelRuns(PassKernel kernel) {
  if (kernel == PassKernel::Portable) return true;
#if defined(MORVANE_X86_64_V3_KERNEL)
  // Worked out on the first call and kept. The comma expression runs __builtin_cpu_init before the
  // first feature query, and one missing feature is enough for false: AVX2 and FMA without BMI2 do
  // not qualify.
  static const bool kRuns = (__builtin_cpu_init(), true) && __builtin_cpu_supports("avx2") &&
                            __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
  return kRuns;
#else
  return false;
#endif
}

PassKernel FastestKernel() {
  return KernelRuns(PassKernel::X86_64_V3) ? PassKernel::X86_64_V3 : PassKernel::Portable;
}

void CompiledPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome,
                  PassKernel kernel) {
#if defined(MORVANE_X86_64_V3_KERNEL)
  // Checked even when the caller names the kernel, because an instruction the processor lacks
  // would end the program.
  if (kernel == PassKernel::X86_64_V3 && KernelRuns(kernel)) {
    x86_64_v3_kernel::CompiledPass(run, signCode, outcome);
    return;
  }
#endif
  (void)kernel;
  portable_kernel::CompiledPass(run, signCode, outcome);
}

PassOutcome CompiledPass(const RunSettings& run, std::uint32_t signCode, PassKernel kernel) {
  PassOutcome outcome;
  CompiledPass(run, signCode, outcome, kernel);
  return outcome;
}

}  // namespace morvane

namespace morvane {

std::optional<HitLine> CompiledCandidate(const RunSettings& run, std::uint32_t signCode,
                                         const Placement& placement, std::uint32_t mask,
                                         PassKernel kernel) {
#if defined(MORVANE_X86_64_V3_KERNEL)
  if (kernel == PassKernel::X86_64_V3 && KernelRuns(kernel)) {
    return x86_64_v3_kernel::CompiledCandidate(run, signCode, placement, mask);
  }
#endif
  (void)kernel;
  return portable_kernel::CompiledCandidate(run, signCode, placement, mask);
}

void CompiledHits(const RunSettings& run, std::uint32_t signCode, const PlacementChoice& chosen,
                  std::vector<CompiledHit>& found, PassKernel kernel) {
#if defined(MORVANE_X86_64_V3_KERNEL)
  // Returning here matters: falling through to the portable call would append the same hits to
  // found a second time.
  if (kernel == PassKernel::X86_64_V3 && KernelRuns(kernel)) {
    x86_64_v3_kernel::CompiledHits(run, signCode, chosen, found);
    return;
  }
#endif
  (void)kernel;
  portable_kernel::CompiledHits(run, signCode, chosen, found);
}

}  // namespace morvane
