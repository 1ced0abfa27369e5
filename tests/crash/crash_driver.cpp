// Starts rule_saver, kills it with SIGKILL at a random moment, and checks the file it
// leaves: it opens, both tables have their columns, every save the saver reported is
// there with its values, and at most the one save in flight at the kill is there besides.
// Now and then the file is removed first, so some kills land while it is being created:
// then there is either no file at all or a whole, empty database.
//   crash_driver <rule_saver> [iterations, default 150] [seed]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crash_rules.h"
#include "storage/rule_database.h"

extern char** environ;

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

int g_failures = 0;

#define CHECK(condition, ...)                                        \
  do {                                                               \
    if (!(condition)) {                                              \
      std::fprintf(stderr, "FAILED: %s: ", #condition);              \
      std::fprintf(stderr, __VA_ARGS__);                             \
      std::fprintf(stderr, "\n");                                    \
      ++g_failures;                                                  \
    }                                                                \
  } while (false)

struct Run {
  std::vector<long long> printed;  // completed saves, in order
  bool killed = false;             // ended by our SIGKILL, not by itself
  int exitCode = 0;
};

Run RunAndKill(const std::string& saver, const std::string& database, long long first,
               std::chrono::microseconds delay) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const std::string firstText = std::to_string(first);
  char* const arguments[] = {const_cast<char*>(saver.c_str()), const_cast<char*>(database.c_str()),
                             const_cast<char*>(firstText.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, saver.c_str(), &actions, nullptr, arguments, environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);

  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);

  // The write end closed with the process: read to the end. Only whole lines count; a
  // line cut short was never reported.
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);

  Run run;
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    run.printed.push_back(std::stoll(output.substr(start, end - start)));
  }
  return run;
}

bool SchemaIntact(RuleDatabase& db, const char* table, const std::vector<std::string>& columns) {
  const auto rows = db.Select(std::string("select name from pragma_table_info('") + table + "')");
  if (!rows || rows->size() != columns.size()) return false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if ((*rows)[i].Get("name") != columns[i]) return false;
  }
  return true;
}

// The sequence number a stored title carries ("规则<n>'…"), or -1.
long long SequenceOf(const std::string& title) {
  const std::string prefix = "规则";
  if (title.compare(0, prefix.size(), prefix) != 0) return -1;
  return std::strtoll(title.c_str() + prefix.size(), nullptr, 10);
}

// Every row must be a rule the saver wrote, in the right table, value for value.
std::set<long long> StoredSequences(RuleDatabase& db) {
  std::set<long long> found;
  const auto popups = db.Select("select * from 弹窗拦截");
  const auto processes = db.Select("select * from 进程列表");
  CHECK(popups && processes, "the rule lists cannot be read");
  if (!popups || !processes) return found;
  for (const Record& row : *popups) {
    const long long sequence = SequenceOf(row.Get("窗口标题"));
    const PopupValues rule = crash::PopupFor(sequence);
    CHECK(sequence >= 0 && !crash::IsProcessRule(sequence) && row.Get("窗口标题") == rule[0] &&
              row.Get("窗口类名") == rule[1] && row.Get("窗口大小") == rule[2] && row.Get("拦截方式") == rule[3] &&
              row.Get("弹窗来源") == rule[4],
          "pop-up row %s holds other values", row.Get("编号序列").c_str());
    CHECK(found.insert(sequence).second, "rule %lld stored twice", sequence);
  }
  for (const Record& row : *processes) {
    const long long sequence = SequenceOf(row.Get("主程序名"));
    const ProcessValues rule = crash::ProcessFor(sequence);
    CHECK(sequence >= 0 && crash::IsProcessRule(sequence) && row.Get("主程序名") == rule[0] &&
              row.Get("进程名称") == rule[1] && row.Get("规则文本") == rule[2] && row.Get("文件路径") == rule[3] &&
              row.Get("子进程路径") == rule[4],
          "process row %s holds other values", row.Get("编号序列").c_str());
    CHECK(found.insert(sequence).second, "rule %lld stored twice", sequence);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: crash_driver <rule_saver> [iterations] [seed]\n");
    return 2;
  }
  const std::string saver = argv[1];
  const int iterations = argc > 2 ? std::atoi(argv[2]) : 150;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))
                                 : std::random_device{}();
  std::mt19937 random(seed);

  std::string folderPattern = (fs::temp_directory_path() / "vantrel_crash_XXXXXX").string();
  if (mkdtemp(folderPattern.data()) == nullptr) return 2;
  const fs::path folder = folderPattern;
  const std::string database = (folder / "Orvane数据库.mdb").string();

  std::set<long long> saved;  // what the current file must hold
  long long next = 1;
  int killsWhileCreating = 0;
  int inFlightKept = 0;
  long long savesReported = 0;
  const auto started = std::chrono::steady_clock::now();

  for (int i = 0; i < iterations && g_failures == 0; ++i) {
    if (i % 15 == 0) {  // start over, so the kill may land in the file's creation
      std::error_code ec;
      fs::remove(database, ec);
      fs::remove(database + "-journal", ec);
      saved.clear();
    }
    // A quarter of the kills come almost at once: during start-up, creation or the
    // recovery of the journal the previous kill left.
    const auto delay = std::chrono::microseconds(
        i % 4 == 0 ? std::uniform_int_distribution<int>(0, 3000)(random)
                   : std::uniform_int_distribution<int>(0, 150000)(random));
    const Run run = RunAndKill(saver, database, next, delay);
    CHECK(run.killed, "the saver ended by itself with code %d", run.exitCode);
    savesReported += static_cast<long long>(run.printed.size());
    for (const long long sequence : run.printed) saved.insert(sequence);
    const long long inFlight = run.printed.empty() ? next : run.printed.back() + 1;
    next = inFlight + 1;

    if (!fs::exists(database)) {
      // Killed before the file was renamed into place: nothing may have been saved.
      CHECK(saved.empty(), "the database is gone after %zu saves", saved.size());
      ++killsWhileCreating;
      continue;
    }
    RuleDatabase db;
    CHECK(db.ConnectDatabase(database), "the database does not open after kill %d", i + 1);
    if (!db.IsOpen()) break;
    CHECK(SchemaIntact(db, "弹窗拦截",
                       {"编号序列", "窗口标题", "窗口类名", "窗口大小", "拦截方式", "弹窗来源", "匹配方式", "限定来源",
                        "命中次数", "最近命中", "启用"}),
          "the pop-up table lost its shape");
    CHECK(SchemaIntact(db, "进程列表",
                       {"编号序列", "主程序名", "进程名称", "规则文本", "文件路径", "子进程路径", "命中次数", "最近命中",
                        "启用"}),
          "the process table lost its shape");
    const std::set<long long> found = StoredSequences(db);
    for (const long long sequence : saved) CHECK(found.count(sequence) == 1, "completed save %lld is missing", sequence);
    for (const long long sequence : found) {
      // The save in flight may or may not have committed; nothing else may appear.
      CHECK(saved.count(sequence) == 1 || sequence == inFlight, "rule %lld was never saved", sequence);
      if (sequence == inFlight) ++inFlightKept;
    }
    saved = found;
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("crash consistency: %d kills (seed %u) in %.1f s, %lld saves reported, %d kills before the "
              "file existed, %d unreported saves found committed, %d failures\n",
              iterations, seed, seconds, savesReported, killsWhileCreating, inFlightKept, g_failures);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return g_failures == 0 ? 0 : 1;
}
