#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

// For a helper program whose other side (a browser test, a benchmark) plays
// the window on its standard input: `take` gets each line read, on the
// application's thread; the end of the input quits the application. Keep the
// result while the application runs.
inline std::unique_ptr<QSocketNotifier> take_standard_input_lines(QCoreApplication& application,
                                                                  std::function<void(const std::string&)> take) {
  auto input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  QSocketNotifier* notifier = input.get();
  QObject::connect(notifier, &QSocketNotifier::activated, [notifier, &application, take = std::move(take)] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      notifier->setEnabled(false);
      application.quit();
      return;
    }
    take(line);
  });
  return input;
}
