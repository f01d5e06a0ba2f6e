#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "obs/obs_client.h"

// Times a change on air in a real OBS: from `act` until OBS's own screenshot of
// `source` (GetSourceScreenshot) differs from the one taken before. Runs the
// event loop of the calling thread, which must own `client`.
class ObsScreenshotTimer {
 public:
  ObsScreenshotTimer(ObsClient& client, std::string source) : client_(client), source_(std::move(source)) {}

  // Milliseconds until the source showed something new; nullopt after `limit`.
  std::optional<double> time(const std::function<void()>& act, std::chrono::milliseconds limit) {
    const std::optional<std::string> before = screenshot();
    if (!before) return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    act();
    while (clock.elapsed() < limit.count()) {
      const std::optional<std::string> now = screenshot();
      if (now && *now != *before) return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    return std::nullopt;
  }

  std::optional<std::string> screenshot() {
    // Shared with the reply, which may come after this wait gave up.
    struct Answer {
      bool given = false;
      std::optional<std::string> image;
      QEventLoop* waiting = nullptr;
    };
    auto answer = std::make_shared<Answer>();
    // Not QTest::qWaitFor: it sleeps 10 ms between looks, which would count in every time.
    QEventLoop wait;
    answer->waiting = &wait;
    const Json data{{"sourceName", source_}, {"imageFormat", "png"}, {"imageWidth", 320}};
    const bool sent = client_.send_request("GetSourceScreenshot", data, [answer](const Json& reply) {
      answer->given = true;
      const Json response = reply.value("responseData", Json::object());
      if (response.contains("imageData")) answer->image = response["imageData"].get<std::string>();
      if (answer->waiting) answer->waiting->quit();
    });
    if (sent && !answer->given) {
      QTimer::singleShot(5000, &wait, &QEventLoop::quit);
      wait.exec();
    }
    answer->waiting = nullptr;
    if (!sent) return std::nullopt;
    return answer->given ? answer->image : std::nullopt;
  }

 private:
  ObsClient& client_;
  std::string source_;
};
