/*
 * Runs ObsClient, and at the end ObsConnection, against fake servers living in the test's own
 * thread. Most tests follow one path: fill the server's inputs and scenes, listen, configure the
 * client, wait until it is ready, then push or send events and compare what the server recorded or
 * what the client reports. Both ends talk over real loopback sockets, so nothing moves unless the
 * Qt event loop runs, which is what wait_for and qWait are for. Retry pauses and time limits are
 * shortened before configure() so that a test ends quickly.
 */
#include "obs/obs_client.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "fake_obs_server.h"
#include "obs/obs_auth.h"
#include "obs/obs_connection.h"

using namespace std::chrono_literals;

namespace {

// Used only to build path strings; the tests put no files there.
const std::string kFolder = "/labels/";

// Runs the event loop until the condition holds and returns false if it still does not after ms
// milliseconds. A plain sleep would stop the fake server along with the test.
bool wait_for(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// Call it after listen(): before that the server's port is 0 and the address leads nowhere. The
// leading true switches the connection on.
ObsSettings settings_for(const FakeObsServer& server, std::string password = {}) {
  return ObsSettings{true, server.address(), std::move(password)};
}

// Checked against an independent implementation of obs-websocket's rule.
TEST(ObsAuthentication, AnswersTheChallengeWithTheSaltedHash) {
  // The fake server checks answers with this same function, so a hash that was wrong on both sides
  // would still pass the handshake tests. The fixed result here would show it.
  EXPECT_EQ(obs_authentication("s3cret-pass", "lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=",
                               "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY="),
            "/WHdc6wNVaNGj7YscjsWU/Y489vyODKHo0kkeQmGDtY=");
}

// An empty server_password makes a server that asks for none, and an empty client_password a
// client that was given none. The name appears in the failure message.
struct HandshakeCase {
  const char* name;
  std::string server_password;
  std::string client_password;
  QString status;
};

TEST(ObsClient, HandshakeWithAndWithoutPassword) {
  const std::vector<HandshakeCase> cases = {
      {"no_password", "", "", "OBS: connected (OBS 29.0.2)"},
      {"password_not_asked_for", "", "unused", "OBS: connected (OBS 29.0.2)"},
      {"right_password", "s3cret-pass", "s3cret-pass", "OBS: connected (OBS 29.0.2)"},
      {"wrong_password", "s3cret-pass", "guess", "OBS: not connected — wrong password"},
      {"no_password_given", "s3cret-pass", "", "OBS: not connected — OBS asks for a password"},
  };
  for (const HandshakeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    FakeObsServer server(test_case.server_password);
    ASSERT_TRUE(server.listen());
    ObsClient client({});
    client.configure(settings_for(server, test_case.client_password));
    EXPECT_TRUE(wait_for([&] { return client.status() == test_case.status; })) << client.status().toStdString();
    // A client that gives up after the Hello sends no Identify, so there may be nothing to look
    // at.
    if (!server.identifies.empty()) {
      // Inputs (1 << 3) among the events asked for.
      EXPECT_TRUE(server.identifies[0].at("eventSubscriptions").get<int>() & (1 << 3));
      EXPECT_EQ(server.identifies[0].at("rpcVersion"), 1);
    }
  }
}

TEST(ObsClient, SaysWhyItCannotConnect) {
  // Nothing listens on the port.
  QTcpServer closed;
  // Listening for a moment gets a port number from the system; once closed again, a connection to
  // it is refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 free_port = closed.serverPort();
  closed.close();
  ObsClient refused({});
  refused.configure({true, "ws://127.0.0.1:" + std::to_string(free_port), ""});
  EXPECT_TRUE(wait_for([&] { return refused.status() == "OBS: not connected — refused"; })) << refused.status().toStdString();

  // An HTTP server that is no WebSocket server.
  QTcpServer http;
  ASSERT_TRUE(http.listen(QHostAddress::LocalHost));
  QObject::connect(&http, &QTcpServer::newConnection, [&http] {
    QTcpSocket* socket = http.nextPendingConnection();
    // Answers whatever arrives with a plain 404 and hangs up, so the WebSocket upgrade fails
    // although the TCP connection succeeded. That must read differently from a refused connection.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
      socket->readAll();
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
    });
  });
  ObsClient not_obs({});
  not_obs.configure({true, "ws://127.0.0.1:" + std::to_string(http.serverPort()), ""});
  EXPECT_TRUE(wait_for([&] { return not_obs.status() == "OBS: not connected — not an obs-websocket 5 server"; }))
      << not_obs.status().toStdString();

  ObsClient bad_address({});
  bad_address.configure({true, "http://127.0.0.1:4455", ""});
  // Checked without waiting: the address has to be turned down inside configure(), before any
  // event is handled.
  EXPECT_EQ(bad_address.status(), "OBS: not connected — the address is not a ws:// address");
}

// Both settings matter: without from_file the source shows typed text, and the input map does not
// count it as showing the file.
FakeObsServer::Input text_input(const std::string& name, const std::string& file) {
  return {name, "text_ft2_source_v2", {{"from_file", true}, {"text_file", kFolder + file}}};
}

// The map starts from the server's lists, and then four events add, remove, rename and repoint
// inputs. The fake's own inputs stay as they were, so the changes checked here can only have come
// from the events.
TEST(ObsClient, KeepsTheFileMapCurrentFromEvents) {
  FakeObsServer server;
  server.inputs = {text_input("Blue score", "current-match-blue-score.txt"),
                   {"Blue icon", "image_source", {{"file", kFolder + "current-match-blue-icon.png"}}},
                   {"Camera", "v4l2_input", Json::object()}};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  client.configure(settings_for(server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));
  EXPECT_EQ(client.inputs().inputs_showing(kFolder + "current-match-blue-score.txt").size(), 1u);
  EXPECT_EQ(client.inputs().inputs_showing(kFolder + "current-match-blue-icon.png").size(), 1u);

  server.send_event("InputCreated", {{"inputName", "Red score"},
                                     {"inputKind", "text_ft2_source_v2"},
                                     {"inputSettings", {{"from_file", true}, {"text_file", kFolder + "current-match-red-score.txt"}}}});
  server.send_event("InputRemoved", {{"inputName", "Blue icon"}});
  server.send_event("InputNameChanged", {{"oldInputName", "Blue score"}, {"inputName", "Left score"}});
  // The event names no kind, so the client has to remember the one it learned when it connected;
  // the last check looks at that.
  server.send_event("InputSettingsChanged", {{"inputName", "Camera"}, {"inputSettings", {{"file", kFolder + "x.png"}}}});
  // Waits for the effect of the last event. One socket keeps its messages in order, so once Camera
  // is found the three events before it have been handled too.
  ASSERT_TRUE(wait_for([&] { return client.inputs().find("Camera") != nullptr; }));

  EXPECT_EQ(client.inputs().inputs_showing(kFolder + "current-match-red-score.txt").size(), 1u);
  EXPECT_TRUE(client.inputs().inputs_showing(kFolder + "current-match-blue-icon.png").empty());
  const auto blue = client.inputs().inputs_showing(kFolder + "current-match-blue-score.txt");
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0]->name, "Left score");
  EXPECT_EQ(client.inputs().find("Camera")->kind, "v4l2_input");
}

// OBS 29's obs-websocket reports no settings change: a source pointed at a label
// by hand is found when the settings are read again.
TEST(ObsClient, FindsASourcePointedAtALabelWithoutAnEvent) {
  FakeObsServer server;
  server.inputs = {{"Hand made", "text_ft2_source_v2", Json::object()}};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  // Has to be well below the 5 s that wait_for allows, or the changed settings would not be read
  // in time.
  client.set_input_refresh(100ms);
  client.configure(settings_for(server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));
  // Changed directly in the server's state, so no message tells the client; only its next reading
  // of the settings can.
  server.inputs[0].settings = {{"from_file", true}, {"text_file", kFolder + "current-match-blue-score.txt"}};
  EXPECT_TRUE(wait_for([&] { return !client.inputs().inputs_showing(kFolder + "current-match-blue-score.txt").empty(); }));
}

// One batch per pass, holding only the inputs of replaced files, the current
// match first; the picture that the pass wrote is the one the scene shows.
TEST(ObsClient, PushesOnePassAsOneBatch) {
  FakeObsServer server;
  server.inputs = {text_input("Schedule", "schedule-teams.txt"), text_input("Blue score", "current-match-blue-score.txt"),
                   text_input("Red score", "current-match-red-score.txt"),
                   {"Blue icon", "image_source", {{"file", kFolder + "current-match-blue-icon.png"}}},
                   {"Blue icon video", "ffmpeg_source", {{"local_file", kFolder + "current-match-blue-icon.mp4"}}}};
  // The numbers are scene item ids: 2 is the still icon and 3 the video. Both start enabled, as
  // that is Item's default.
  server.scenes["Scoreboard"] = {{1, "Blue score"}, {2, "Blue icon"}, {3, "Blue icon video"}};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  client.configure(settings_for(server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));
  // Connecting already sent requests; the checks below skip those.
  const std::size_t before = server.requests.size();

  LabelPassFiles pass;
  // Two near misses are built in: the red score has an input but was not replaced, and the
  // standings were replaced but no input shows them. Neither may cause a request.
  pass.replaced = {kFolder + "current-match-blue-score.txt", kFolder + "current-match-blue-icon.mp4",
                   kFolder + "schedule-teams.txt", kFolder + "standings-complete.txt"};
  // The pass wrote the video and not the still picture, so of the two icon sources the scene
  // should show the video.
  pass.pictures = {kFolder + "current-match-blue-icon.mp4"};
  client.push(pass);
  ASSERT_TRUE(wait_for([&] { return server.batches > 0 && server.requests.size() >= before + 5; }));

  std::vector<std::string> sent;
  for (std::size_t index = before; index < server.requests.size(); ++index) {
    const auto& request = server.requests[index];
    EXPECT_EQ(request.batch, server.batches);
    // Makes one comparable string per request, with the scene item id standing in where there is
    // no inputName, as in "SetSceneItemEnabled 2".
    sent.push_back(request.type + " " + request.data.value("inputName", std::to_string(request.data.value("sceneItemId", 0LL))));
  }
  // The video gets its settings first and its media action after them, and both current match
  // inputs come before the schedule. Item 2, the still icon, is last; item 3 is already enabled
  // and gets no request.
  EXPECT_EQ(sent, (std::vector<std::string>{"SetInputSettings Blue score", "SetInputSettings Blue icon video",
                                            "TriggerMediaInputAction Blue icon video", "SetInputSettings Schedule",
                                            "SetSceneItemEnabled 2"}));
}

// OBS on Windows: a Text (GDI+) source reading a label is found from OBS's own
// lists and asked to read it again by its "file", which leaves what OBS saves
// for it as it was.
TEST(ObsClient, PushesAGdiplusTextSourceWithItsOwnSettings) {
  const Json settings = {{"read_from_file", true},
                         {"file", kFolder + "current-match-blue-score.txt"},
                         {"font", {{"face", "Arial"}, {"size", 88}}}};
  FakeObsServer server;
  // The second input has the same "file" but no read_from_file, so it shows its own text and must
  // be left out of both the map and the push.
  server.inputs = {{"Blue score", "text_gdiplus_v3", settings},
                   {"Typed text", "text_gdiplus_v3", {{"text", "Finals"}, {"file", kFolder + "current-match-blue-score.txt"}}}};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  client.configure(settings_for(server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));
  const auto showing = client.inputs().inputs_showing(kFolder + "current-match-blue-score.txt");
  ASSERT_EQ(showing.size(), 1u);
  EXPECT_EQ(showing[0]->role, ObsInputRole::text);

  LabelPassFiles pass;
  pass.replaced = {kFolder + "current-match-blue-score.txt"};
  // The second round pushes the very same path, which must be sent again: the file's content is
  // new even when its name is not.
  for (int round = 1; round <= 2; ++round) {
    client.push(pass);
    ASSERT_TRUE(wait_for([&] { return server.of_type("SetInputSettings").size() == static_cast<std::size_t>(round); }));
  }
  for (const auto& sent : server.of_type("SetInputSettings")) {
    // Compares the whole request, so an extra key fails the test. Only "file" may be sent, with
    // overlay true so that the other settings are kept.
    EXPECT_EQ(sent.data, (Json{{"inputName", "Blue score"},
                               {"inputSettings", {{"file", kFolder + "current-match-blue-score.txt"}}},
                               {"overlay", true}}));
  }
  // The fake merges what it receives, so a changed value or an added key, say in the font, would
  // show here.
  EXPECT_EQ(server.inputs[0].settings, settings);
}

// The server is held by pointer so that it can be destroyed halfway. Its port is noted first,
// because the second server has to appear at the address the client keeps trying.
TEST(ObsClient, ReconnectsAfterTheServerWentAway) {
  auto server = std::make_unique<FakeObsServer>();
  ASSERT_TRUE(server->listen());
  const quint16 port = server->port();
  ObsClient client({});
  client.set_retry_pauses(50ms, 200ms);
  client.configure(settings_for(*server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));

  server.reset();
  // This status lasts only until the next try fails and turns it into "refused", so it is awaited
  // straight after the server goes.
  EXPECT_TRUE(wait_for([&] { return client.status() == "OBS: not connected — connection lost"; }))
      << client.status().toStdString();
  EXPECT_FALSE(client.ready());
  QTest::qWait(300);  // a few refused tries
  EXPECT_EQ(client.status(), "OBS: not connected — refused");

  FakeObsServer again;
  ASSERT_TRUE(again.listen(port));
  EXPECT_TRUE(wait_for([&] { return client.ready(); }));
  EXPECT_EQ(client.status(), "OBS: connected (OBS 29.0.2)");
}

// OBS on this machine is tried every second however long it was away, so the
// push is back within about a second of its server being ready; the pauses
// would have grown to the longest by then.
TEST(ObsClient, ComesBackSoonAfterALongAbsenceOnThisMachine) {
  auto server = std::make_unique<FakeObsServer>();
  ASSERT_TRUE(server->listen());
  const quint16 port = server->port();
  ObsClient client({});
  // With doubling, tries would fall 100, 300, 700, 1500 and 3100 ms after the loss and the next at
  // 6300 ms. The 10 s ceiling lies above all these pauses, so it would not hide the doubling.
  client.set_retry_pauses(100ms, 10s);
  client.configure(settings_for(*server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));

  server.reset();
  QTest::qWait(3200);  // doubling: 100, 200, 400, 800, 1600 ms, the next try 3.2 s later
  EXPECT_EQ(client.status(), "OBS: not connected — refused");
  FakeObsServer again;
  ASSERT_TRUE(again.listen(port));
  QElapsedTimer back;
  back.start();
  // The wait allows more than the limit checked below, so a slow return fails with its measured
  // time and not just as a timeout.
  ASSERT_TRUE(wait_for([&] { return client.ready(); }, 5000));
  // Doubling would take about 3 s more; a loaded machine may take a few hundred ms.
  EXPECT_LT(back.elapsed(), 1000) << "a steady pause of 100 ms";
}

// A peer that misbehaves costs a bounded amount of memory and time: a message
// over the size limit, or a request OBS never answers, ends the connection
// with the reason, and Zentrel tries again with the usual pauses.
TEST(ObsClient, DropsAPeerThatSendsTooMuchOrNeverAnswers) {
  {
    FakeObsServer server;
    ASSERT_TRUE(server.listen());
    ObsClient client({});
    client.set_retry_pauses(100ms, 200ms);
    client.configure(settings_for(server));
    ASSERT_TRUE(wait_for([&] { return client.ready(); }));
    // 20 * 1024 * 1024 is 20,971,520 one-byte characters, well over the limit of 8,388,608 bytes.
    server.send_text(QString(20 * 1024 * 1024, QChar('x')));
    EXPECT_TRUE(wait_for([&] { return client.status() == "OBS: not connected — OBS sent a message larger than 8 MiB"; }))
        << client.status().toStdString();
    // The fake never stopped listening, so the next try succeeds.
    EXPECT_TRUE(wait_for([&] { return client.ready(); })) << "connected again";
  }
  {
    FakeObsServer server;
    server.answers_requests = false;
    ASSERT_TRUE(server.listen());
    ObsClient client({});
    client.set_retry_pauses(100ms, 200ms);
    client.set_answer_time_limit(300ms);
    // Keeps every status, because "no answer" may already have given way to that of the next try
    // when the condition is looked at.
    QStringList statuses;
    QObject::connect(&client, &ObsClient::status_changed, [&](const QString& status) { statuses << status; });
    client.configure(settings_for(server));
    EXPECT_TRUE(wait_for([&] { return statuses.contains("OBS: not connected — no answer"); })) << statuses.join(", ").toStdString();
    EXPECT_FALSE(client.ready());
    // Counts accepted sockets, so a second one shows that the client came back after giving up.
    EXPECT_TRUE(wait_for([&] { return server.connections >= 2; })) << "tries again";
  }
}

TEST(ObsClient, SendsNothingWhenOff) {
  FakeObsServer server;
  server.inputs = {text_input("Blue score", "current-match-blue-score.txt")};
  ASSERT_TRUE(server.listen());
  ObsClient client({});
  client.configure({false, server.address(), ""});
  LabelPassFiles pass;
  pass.replaced = {kFolder + "current-match-blue-score.txt"};
  client.push(pass);
  // There is no event to wait for when nothing should happen; a fixed time gives a wrong
  // connection the chance to show itself.
  QTest::qWait(200);
  EXPECT_EQ(server.connections, 0);
  EXPECT_EQ(client.status(), "OBS: off");

  // Turned off while connected: the connection ends and stays ended.
  client.configure(settings_for(server));
  ASSERT_TRUE(wait_for([&] { return client.ready(); }));
  // Connecting may send batches of its own, so the later count is compared with this one and not
  // with zero.
  const int batches_to_connect = server.batches;
  client.configure({false, server.address(), ""});
  client.push(pass);
  QTest::qWait(200);
  EXPECT_EQ(server.batches, batches_to_connect);
  EXPECT_TRUE(server.of_type("SetInputSettings").empty());
  // The one connection is the deliberate one above: the push while off opened none, and switching
  // off led to no retry.
  EXPECT_EQ(server.connections, 1);
  EXPECT_FALSE(server.identified());
}

// Goes through a rejected and an accepted password, since each takes its own path through the
// client and logs different things.
TEST(ObsClient, NeverLogsThePassword) {
  QTemporaryDir folder;
  const std::string log_path = folder.filePath("zentrel.log").toStdString();
  {
    // Lives only inside this block, so the log file object is gone before the file is read below.
    LogFile log_file;
    log_file.open(log_path);
    for (const std::string& password : {std::string("guess-pass-1"), std::string("s3cret-pass")}) {
      FakeObsServer server("s3cret-pass");
      ASSERT_TRUE(server.listen());
      ObsClient client(Logger(log_file, "obs"));
      client.configure(settings_for(server, password));
      ASSERT_TRUE(wait_for([&] { return client.status().startsWith("OBS: connected") || client.status().contains("wrong"); }));
      server.stop();
      // The result is deliberately not checked: after a wrong password the server has already
      // closed the connection, and there may be none left to lose.
      wait_for([&] { return client.status().contains("lost"); });
    }
  }
  const std::string log = read_whole_file(log_path);
  // Shows that the log was really written; with an empty file the two checks after it would pass
  // without proving anything.
  EXPECT_NE(log.find("wrong password"), std::string::npos) << log;
  EXPECT_EQ(log.find("guess-pass-1"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-pass"), std::string::npos) << log;
}

// The program's own arrangement: the client on its own thread, a push from
// another thread (the label worker's) returning at once.
TEST(ObsConnection, RunsTheClientOnItsOwnThread) {
  FakeObsServer server;
  server.inputs = {text_input("Blue score", "current-match-blue-score.txt")};
  ASSERT_TRUE(server.listen());
  ObsConnection connection({});
  QStringList statuses;
  QObject::connect(&connection, &ObsConnection::status_changed, [&](const QString& status) { statuses << status; });
  connection.configure(settings_for(server));
  ASSERT_TRUE(wait_for([&] { return connection.ready(); }));
  EXPECT_EQ(connection.status(), "OBS: connected (OBS 29.0.2)");
  EXPECT_TRUE(statuses.contains("OBS: connected (OBS 29.0.2)"));

  LabelPassFiles pass;
  pass.replaced = {kFolder + "current-match-blue-score.txt"};
  std::thread worker([&] { connection.push(pass); });
  // The fake server lives in this thread and handles nothing during join(). A push that waited for
  // the server's answer would therefore hang here. Joining also keeps pass, captured by reference,
  // alive for as long as the worker uses it.
  worker.join();
  // Only now does the event loop run again, letting the server receive the request that was
  // pushed.
  EXPECT_TRUE(wait_for([&] { return server.of_type("SetInputSettings").size() == 1; }));
}

}  // namespace
