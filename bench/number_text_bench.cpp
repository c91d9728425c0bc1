// Number to text and text to number of doubles against the C library, in
// one run: NumToText with 17 significant digits against snprintf("%.17g"),
// TextToNum against strtod, over the same fixed samples of doubles, with the
// ratios of their times. Two samples: random bit patterns over the whole
// range, and everyday values (within +-1000, three decimals). The goal is a
// ratio of at most 2 in a build without sanitizers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/fpu.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

constexpr int kSampleSize = 1024;

// The benchmarks' argument chooses the sample.
enum SampleKind { kRandomBits = 0, kEveryday = 1 };

// Doubles spread over the whole range (random bit patterns) or everyday
// values, and the texts of their 17 significant digits.
struct Sample {
  std::vector<double> values;
  std::vector<std::string> texts;
  explicit Sample(SampleKind kind) {
    std::mt19937_64 random(42);
    while (int(values.size()) < kSampleSize) {
      double value;
      if (kind == kRandomBits) {
        const uint64_t bits = random();
        memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
      } else {
        value = double(int64_t(random() % 2000001) - 1000000) / 1000;
      }
      values.push_back(value);
      char text[64];
      snprintf(text, sizeof text, "%.17g", value);
      texts.push_back(text);
    }
  }
};

const Sample &TheSample(int64_t kind) {
  static const Sample random(kRandomBits), everyday(kEveryday);
  return kind == kEveryday ? everyday : random;
}

void NumToTextDouble(benchmark::State &state) {
  const Sample &sample = TheSample(state.range(0));
  char text[64];
  int i = 0;
  for (auto _ : state) {
    const double value = sample.values[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(NumToTextCore(&value, kNumDouble, 17, text, sizeof text, '.', nullptr));
  }
}

void SnprintfDouble(benchmark::State &state) {
  const Sample &sample = TheSample(state.range(0));
  char text[64];
  int i = 0;
  for (auto _ : state) {
    const double value = sample.values[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(snprintf(text, sizeof text, "%.17g", value));
  }
}

void TextToNumDouble(benchmark::State &state) {
  const Sample &sample = TheSample(state.range(0));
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
  const Sample &sample = TheSample(state.range(0));
  int i = 0;
  for (auto _ : state) {
    const std::string &text = sample.texts[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(strtod(text.c_str(), nullptr));
  }
}

BENCHMARK(NumToTextDouble)->Arg(kRandomBits)->Arg(kEveryday);
BENCHMARK(SnprintfDouble)->Arg(kRandomBits)->Arg(kEveryday);
BENCHMARK(TextToNumDouble)->Arg(kRandomBits)->Arg(kEveryday);
BENCHMARK(StrtodDouble)->Arg(kRandomBits)->Arg(kEveryday);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             FPUReset();
             PowersOfTenInit();
             return true;
           },
       .printRatios = [](const RatioReporter &reporter) {
         reporter.PrintRatio("NumToText / snprintf(\"%.17g\"), random bits", "NumToTextDouble/0", "SnprintfDouble/0",
                             2.0);
         reporter.PrintRatio("TextToNum / strtod, random bits", "TextToNumDouble/0", "StrtodDouble/0", 2.0);
         reporter.PrintRatio("NumToText / snprintf(\"%.17g\"), everyday values", "NumToTextDouble/1",
                             "SnprintfDouble/1", 2.0);
         reporter.PrintRatio("TextToNum / strtod, everyday values", "TextToNumDouble/1", "StrtodDouble/1", 2.0);
       }});
}
