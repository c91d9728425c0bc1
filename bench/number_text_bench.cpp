// Number to text and text to number of doubles against the C library, in
// one run: NumToText with 17 significant digits against snprintf("%.17g"),
// TextToNum against strtod, over the same fixed sample of doubles, with the
// ratios of their times. The goal is a ratio of at most 2 in a build
// without sanitizers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "zr/fpu.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

constexpr int kSampleSize = 1024;

// Doubles spread over the whole range (random bit patterns) and the texts
// of their 17 significant digits.
struct Sample {
  std::vector<double> values;
  std::vector<std::string> texts;
  Sample() {
    std::mt19937_64 random(42);
    while (int(values.size()) < kSampleSize) {
      const uint64_t bits = random();
      double value;
      memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
      values.push_back(value);
      char text[64];
      snprintf(text, sizeof text, "%.17g", value);
      texts.push_back(text);
    }
  }
};

const Sample &TheSample() {
  static const Sample sample;
  return sample;
}

void NumToTextDouble(benchmark::State &state) {
  const Sample &sample = TheSample();
  char text[64];
  int i = 0;
  for (auto _ : state) {
    const double value = sample.values[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(NumToTextCore(&value, kNumDouble, 17, text, sizeof text, '.', nullptr));
  }
}

void SnprintfDouble(benchmark::State &state) {
  const Sample &sample = TheSample();
  char text[64];
  int i = 0;
  for (auto _ : state) {
    const double value = sample.values[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(snprintf(text, sizeof text, "%.17g", value));
  }
}

void TextToNumDouble(benchmark::State &state) {
  const Sample &sample = TheSample();
  int i = 0;
  for (auto _ : state) {
    const std::string &text = sample.texts[i++ & (kSampleSize - 1)];
    double value;
    benchmark::DoNotOptimize(TextToNumCore(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()),
                                           kNumDouble, &value, 17, '.'));
    benchmark::DoNotOptimize(value);
  }
}

void StrtodDouble(benchmark::State &state) {
  const Sample &sample = TheSample();
  int i = 0;
  for (auto _ : state) {
    const std::string &text = sample.texts[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(strtod(text.c_str(), nullptr));
  }
}

BENCHMARK(NumToTextDouble);
BENCHMARK(SnprintfDouble);
BENCHMARK(TextToNumDouble);
BENCHMARK(StrtodDouble);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FPUReset();
  PowersOfTenInit();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("NumToText / snprintf(\"%.17g\") time ratio", "NumToTextDouble", "SnprintfDouble", 2.0);
  reporter.PrintRatio("TextToNum / strtod time ratio", "TextToNumDouble", "StrtodDouble", 2.0);
  benchmark::Shutdown();
  return 0;
}
