/*
 * Decides SSE2, SSE4.2 and AVX2 support from raw CPUID and XCR0 values and stores the result in
 * the web module's flags. Reading the registers and deciding from them are kept apart, so
 * CpuFeaturesFrom can be fed fixed values; DetectCpuFeatures chains the two.
 */
#include "app/startup/cpu_features.h"

#include "web/cpu_flags.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace app {
namespace {

constexpr bool Bit(std::uint64_t value, int bit) {
  // Shifts the wanted bit down to position 0 and masks it; Bit(0b100, 2) is true.
  return ((value >> bit) & 1u) != 0;
}

constexpr int kLeaf1EdxSse2 = 26;
constexpr int kLeaf1EcxSse42 = 20;
constexpr int kLeaf1EcxOsxsave = 27;
constexpr int kLeaf1EcxAvx = 28;
constexpr int kLeaf7EbxAvx2 = 5;
constexpr int kXcr0SseState = 1;
constexpr int kXcr0AvxState = 2;

}  // namespace

CpuFeatures CpuFeaturesFrom(const CpuRegisterValues& r) {
  CpuFeatures features;
  // A highest leaf of 0 means leaf 1 was never read, so every flag stays false.
  if (r.max_leaf < 1) return features;
  features.sse2 = Bit(r.leaf1_edx, kLeaf1EdxSse2);
  features.sse42 = Bit(r.leaf1_ecx, kLeaf1EcxSse42);
  const bool osxsave = Bit(r.leaf1_ecx, kLeaf1EcxOsxsave);
  const bool avx = Bit(r.leaf1_ecx, kLeaf1EcxAvx);
  const bool avx2 = r.max_leaf >= 7 && Bit(r.leaf7_ebx, kLeaf7EbxAvx2);
  // Both state bits must be set: an xcr0 of 0b110 passes, while 0b010 does not.
  const bool state_saved = osxsave && Bit(r.xcr0, kXcr0SseState) && Bit(r.xcr0, kXcr0AvxState);
  features.avx2 = osxsave && avx && avx2 && state_saved;
  return features;
}

CpuRegisterValues ReadCpuRegisters() {
  CpuRegisterValues r;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  r.max_leaf = __get_cpuid_max(0, nullptr);
  if (r.max_leaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    r.leaf1_ecx = ecx;
    r.leaf1_edx = edx;
  }
  // Sub-leaf 0 is asked for explicitly, and only when leaf 0 reports leaf 7 exists.
  if (r.max_leaf >= 7 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) r.leaf7_ebx = ebx;
  if (Bit(r.leaf1_ecx, kLeaf1EcxOsxsave)) {
    std::uint32_t low = 0, high = 0;
    // XGETBV returns the 64-bit register split into EDX (high half) and EAX (low half).
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    r.xcr0 = (std::uint64_t{high} << 32) | low;
  }
#endif
  return r;
}

void DetectCpuFeatures() {
  const CpuFeatures features = CpuFeaturesFrom(ReadCpuRegisters());
  web::CpuHasSse2 = features.sse2;
  web::CpuHasSse42 = features.sse42;
  web::CpuHasAvx2 = features.avx2;
}

}  // namespace app
