/*
 * Drives loggers through real files to check the record format, immediate writing, appending, use
 * from several threads and failed opens. A logger carries a name and writes to the log file it
 * came from; root() and with_name() give loggers with another name on the same file. Many checks
 * read the file while the log is still open, so they depend on each record being written out at
 * once.
 */
#include "base/logger.h"

#include "support/test_helpers.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>

namespace {

TEST(Logger, WritesNameLevelAndMessageOnePerLine) {
  TempFolder folder;
  ScopedLog log(folder.file("zentrel.log"));
  const Logger main = log.main();
  main.debug("team 0 won");
  main.info("====init====");
  main.warning("careful");
  main.error("Match not found: x");
  main.critical("down");
  main.root().debug("Loading teams");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "zentrel_main - DEBUG - team 0 won",
                             "zentrel_main - INFO - ====init====",
                             "zentrel_main - WARNING - careful",
                             "zentrel_main - ERROR - Match not found: x",
                             "zentrel_main - CRITICAL - down",
                             "root - DEBUG - Loading teams",
                         }));
}

TEST(Logger, EachRecordIsOnDiskBeforeTheCallReturns) {
  TempFolder folder;
  ScopedLog log(folder.file("zentrel.log"));
  log.main().info("first");
  // Read without closing: a record still in a buffer would be missing here.
  EXPECT_EQ(read_text(folder.file("zentrel.log")), "zentrel_main - INFO - first\n");
}

TEST(Logger, OpeningAgainAppendsToEarlierContent) {
  TempFolder folder;
  const std::string path = folder.file("zentrel.log");
  write_text(path, "zentrel_main - INFO - from an earlier run\n");
  {
    // The inner block ends the first run before the same path is opened again.
    ScopedLog log(path);
    log.main().info("====init====");
  }
  {
    ScopedLog log(path);
    log.main().info("====init====");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"zentrel_main - INFO - from an earlier run",
                                        "zentrel_main - INFO - ====init====", "zentrel_main - INFO - ====init===="}));
  }
}

TEST(Logger, RecordsFromManyThreadsStayWhole) {
  TempFolder folder;
  ScopedLog log(folder.file("zentrel.log"));
  constexpr int threads = 8;
  constexpr int records = 400;
  const std::string padding(200, 'x');  // long lines make torn writes likely
  std::vector<std::thread> writers;
  // The 8 writers make 400 records each, 3200 in all, and no two are alike because the name holds
  // the thread and the text the counter. Equal line and set sizes therefore show that none was
  // lost or doubled.
  for (int t = 0; t < threads; ++t) {
    // The counter t is copied because the loop goes on changing it. The padding and log can be
    // captured by reference, as the threads are joined before either goes away.
    writers.emplace_back([t, &padding, &log] {
      const Logger logger = log.main().with_name("writer" + std::to_string(t));
      for (int i = 0; i < records; ++i) logger.debug(std::to_string(i) + padding);
    });
  }
  for (auto& writer : writers) writer.join();
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * records));
  std::set<std::string> distinct(lines.begin(), lines.end());
  EXPECT_EQ(distinct.size(), lines.size());
  for (const std::string& line : lines) {
    // A line must start with a writer's name and end in the full padding, so two records mixed
    // into one line are caught even if the count is right.
    ASSERT_TRUE(line.rfind("writer", 0) == 0 && line.find(" - DEBUG - ") != std::string::npos &&
                line.size() > padding.size() &&
                line.compare(line.size() - padding.size(), padding.size(), padding) == 0)
        << line;
  }
}

TEST(Logger, OpeningAFileThatCannotBeMadeThrowsAndKeepsWhatWasOpen) {
  TempFolder folder;
  write_text(folder.file("plain-file"), "");
  LogFile file;
  // A plain file stands where the parent folder would have to be, so the log cannot be created.
  EXPECT_THROW(file.open(folder.file("plain-file/zentrel.log")), std::runtime_error);
  EXPECT_FALSE(file.is_open());
  Logger::main(file).info("dropped");  // must not crash
  Logger().error("a logger without a file logs nowhere");

  file.open(folder.file("zentrel.log"));
  // This time a file is already open, and the failed attempt must not close it. The exact
  // comparison below also shows that the record dropped earlier was not kept and written later.
  EXPECT_THROW(file.open(folder.file("plain-file/zentrel.log")), std::runtime_error);
  Logger::main(file).info("still logged");
  EXPECT_EQ(read_text(folder.file("zentrel.log")), "zentrel_main - INFO - still logged\n");
}

// Both logs are open at once, so a single file shared by all loggers would mix their records.
TEST(Logger, EachLogFileKeepsItsOwnRecords) {
  TempFolder folder;
  ScopedLog first(folder.file("first.log"));
  ScopedLog second(folder.file("second.log"));
  first.main().info("one");
  second.main().info("two");
  EXPECT_EQ(first.lines(), std::vector<std::string>{"zentrel_main - INFO - one"});
  EXPECT_EQ(second.lines(), std::vector<std::string>{"zentrel_main - INFO - two"});
}

}  // namespace
