#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark program whose runs need Qt's application object (event
// loops, queued calls to the thread that plays the GUI thread).
inline int run_qt_benchmarks(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
