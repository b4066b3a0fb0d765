// The fixture service as its users see it: a process started on a port the
// system picks, asked over HTTP.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temporary_files.h"

// POSIX leaves this declaration to the program; posix_spawn below passes the variable on, so the
// service inherits the test's environment.
extern char** environ;

namespace bz::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The service as a child process: stdout through a pipe, stderr into a file.
class ServiceProcess {
 public:
  // Starts the program with `options` and returns without waiting for it to be ready; ReadLine is
  // the way to learn that. The file at `stderrFile` is emptied first, so it holds the messages of
  // the latest process alone.
  ServiceProcess(const std::vector<std::string>& options, const std::filesystem::path& stderrFile) {
    std::vector<std::string> arguments{BZ_FIXTURE_SERVICE};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, so that vector must not change from here until
    // the process is spawned. The list has to end with a null pointer.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int ends[2];
    // O_CLOEXEC closes both original ends in the child; the copy that dup2 puts on stdout does not
    // inherit the flag and stays open.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns an error number, 0 meaning success.
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end: while it is open, a read would never see
    // the end of the output, and ReadLine would hang on a child that exits without printing a
    // line.
    close(ends[1]);
    output_ = ends[0];
    if (failed) throw std::runtime_error("cannot start " + arguments[0]);
  }
  ~ServiceProcess() {
    // Skipped once Wait has set pid_ to 0; kill with pid 0 would signal the test's whole process
    // group. SIGKILL cannot be ignored, so the waitpid that follows is sure to return.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // One line of stdout without its end, or what came before the end of the output.
  std::string ReadLine() {
    // Reads byte by byte so that nothing after the line break is taken from the pipe and a later
    // call continues there. It blocks until a line is complete or the child's output ends.
    std::string line;
    char c = 0;
    while (read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // The exit status once the process has ended; 128 + N for signal N.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // The pid has been reaped and the system may give it to another process, so the destructor
    // must no longer use it.
    pid_ = 0;
    // A process that returns 2 gives 2; one ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Gives 0 only when the service catches the signal and exits normally; SIGTERM's default action
  // would give 128 + 15 = 143.
  int Stop(int signal = SIGTERM) {
    kill(pid_, signal);
    return Wait();
  }

 private:
  // 0 when there is no process left to end.
  pid_t pid_ = 0;
  // The read end of the pipe from the child's stdout.
  int output_ = -1;
};

// Holds one service at a time together with a client for it. A test calls Start first, since the
// request helpers use client_, and may call it again to replace the service with one that has
// other options.
class FixtureServiceTest : public ::testing::Test {
 protected:
  // Starts the service with its log in the test's folder.
  void Start(std::vector<std::string> options) {
    // Each start within a test names the same log file.
    options.insert(options.end(), {"--log", LogPath().string()});
    // If a service is still there, emplace destroys it first, which kills and reaps it.
    service_.emplace(options, folder_.path() / "stderr");
    // Waits for the service to announce its address, which carries the port the system picked.
    const std::string line = service_->ReadLine();
    // A failed assertion leaves only Start, not the test that called it; the message includes what
    // the service wrote to stderr.
    ASSERT_THAT(line, StartsWith("listening on http://127.0.0.1:")) << ReadAll(folder_.path() / "stderr");
    base_ = line.substr(std::string("listening on ").size());
    // A restarted service has a new port, so the client is made anew as well.
    client_.emplace(base_);
  }

  httplib::Result Get(const std::string& target) {
    auto result = client_->Get(target.c_str());
    // Fails only when no response came; a status such as 404 or 401 still counts as a result, and
    // callers check it themselves.
    EXPECT_TRUE(result) << target;
    return result;
  }
  // A failed request has been reported by Get; the test goes on with no body.
  std::string Body(const std::string& target) {
    const httplib::Result result = Get(target);
    return result ? result->body : std::string();
  }
  Json::Value Search(const std::string& query) {
    Json::Value answer;
    // JsonCpp's >> throws on text that is not JSON, which ends the test with an error.
    std::istringstream(Body("/api/v1/search?" + query)) >> answer;
    return answer;
  }
  // The ids keep the order of the answer, so comparing two such lists compares the order as well.
  std::vector<std::string> Ids(const std::string& query) {
    const Json::Value answer = Search(query);
    std::vector<std::string> ids;
    for (const auto& result : answer["data"]) ids.push_back(result["id"].asString());
    return ids;
  }

  std::filesystem::path LogPath() const { return folder_.path() / "fixture.log"; }

  // Declared first, so it is destroyed last: the service is killed before the folder with its log
  // is removed.
  TemporaryFolder folder_;
  std::optional<ServiceProcess> service_;
  std::string base_;
  std::optional<httplib::Client> client_;
};

TEST_F(FixtureServiceTest, SearchPagesHaveTheServiceFormAndEndAfterTheLast) {
  Start({"--pages", "2", "--per-page", "5"});
  // The page parameter comes last and empty, so that each search only appends its value.
  const std::string query = "categories=111&purity=100&atleast=1920x1080&sorting=toplist&order=desc&page=";
  const Json::Value first = Search(query + "1");
  ASSERT_EQ(first["data"].size(), 5u);
  for (const auto& result : first["data"]) {
    const std::string id = result["id"].asString();
    EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-z]{6}"));
    EXPECT_EQ(result["url"].asString(), base_ + "/w/" + id);
    // The address goes into the pattern unescaped, so its dots match any character; the id is made
    // of letters and digits and stands for itself.
    EXPECT_THAT(result["path"].asString(), ::testing::MatchesRegex(base_ + "/full/" + id + "\\.(jpg|png)"));
    EXPECT_EQ(result["thumbs"]["small"].asString(), base_ + "/thumb/" + id + ".jpg");
    EXPECT_EQ(result["resolution"].asString(), "1920x1080");
    EXPECT_EQ(result["purity"].asString(), "sfw");
  }
  EXPECT_EQ(first["meta"]["current_page"].asInt(), 1);
  EXPECT_EQ(first["meta"]["last_page"].asInt(), 2);
  EXPECT_EQ(first["meta"]["per_page"].asInt(), 5);
  // 2 pages of 5 results each.
  EXPECT_EQ(first["meta"]["total"].asInt(), 10);

  // Page 1 is asked for again; these ids also serve as the reference for the odd page texts at the
  // end.
  const auto firstIds = Ids(query + "1");
  const auto secondIds = Ids(query + "2");
  ASSERT_EQ(secondIds.size(), 5u);
  std::set<std::string> all(firstIds.begin(), firstIds.end());
  all.insert(secondIds.begin(), secondIds.end());
  // 5 + 5 ids leave 10 in the set only if none repeats, within a page or across the two.
  EXPECT_EQ(all.size(), 10u) << "the two pages share results";

  // A page past the end is no error: `data` is still an array, only empty, and the number asked
  // for comes back.
  const Json::Value past = Search(query + "3");
  EXPECT_TRUE(past["data"].isArray());
  EXPECT_EQ(past["data"].size(), 0u);
  EXPECT_EQ(past["meta"]["current_page"].asInt(), 3);

  // Texts that are not page numbers give the first page.
  for (const std::string page : {"", "0", "-2", "abc", "2x"}) EXPECT_EQ(Ids(query + page), firstIds) << page;
}

TEST_F(FixtureServiceTest, CategoriesAndPurityChooseWhatAppears) {
  Start({});
  struct Case {
    std::string categories, purity;
    std::set<std::string> wantedCategories, wantedPurities;
  };
  // Each digit switches one value on, in the order general, anime, people and sfw, sketchy, nsfw:
  // "101" asks for general and people, "110" for sfw and sketchy. Empty texts give all categories
  // but only sfw, while "000" chooses no category and so finds nothing.
  const Case cases[] = {
      {"010", "001", {"anime"}, {"nsfw"}},
      {"101", "110", {"general", "people"}, {"sfw", "sketchy"}},
      {"", "", {"general", "anime", "people"}, {"sfw"}},
      {"000", "100", {}, {}},
  };
  for (const Case& c : cases) {
    const Json::Value answer = Search("categories=" + c.categories + "&purity=" + c.purity + "&page=1");
    // Sets, because what counts is which values occur, not how often; a missing value and an
    // unwanted one both fail the comparison.
    std::set<std::string> categories, purities;
    for (const auto& result : answer["data"]) {
      categories.insert(result["category"].asString());
      purities.insert(result["purity"].asString());
    }
    EXPECT_EQ(categories, c.wantedCategories) << c.categories;
    EXPECT_EQ(purities, c.wantedPurities) << c.purity;
    // 72 is the total when --pages and --per-page are left at their defaults; it does not depend
    // on how many categories are chosen, as long as there is one.
    EXPECT_EQ(answer["meta"]["total"].asInt(), c.wantedCategories.empty() ? 0 : 72) << c.categories;
  }
  // The lists are ordered, so the same results in another order would also count as different.
  EXPECT_NE(Ids("categories=010&purity=100&sorting=hot"), Ids("categories=010&purity=100&sorting=random"));
}

TEST_F(FixtureServiceTest, AWrongKeyIsUnauthorized) {
  struct Case {
    std::vector<std::string> options;
    std::string key;  // the query's apikey part
    int status;
  };
  // A missing key and an empty one differ: with --key alone, no apikey passes but "&apikey=" is
  // refused. --require-key refuses the missing one too. Without --key there is nothing to compare
  // with, so any key passes.
  const Case cases[] = {
      {{}, "&apikey=anything", 200},
      {{"--key", "secret"}, "&apikey=secret", 200},
      {{"--key", "secret"}, "", 200},
      {{"--key", "secret"}, "&apikey=wrong", 401},
      {{"--key", "secret"}, "&apikey=", 401},
      {{"--key", "secret", "--require-key"}, "", 401},
      {{"--require-key"}, "&apikey=any", 200},
  };
  for (const Case& c : cases) {
    Start(c.options);
    const auto result = Get("/api/v1/search?categories=100&purity=100&page=1" + c.key);
    if (result) {
      EXPECT_EQ(result->status, c.status) << c.key;
      if (c.status == 401) {
        EXPECT_EQ(result->body, R"({"error":"Unauthorized"})");
      }
    }
    // Ends the service before the next case starts its own, and checks that it exits with 0 after
    // refusing requests too.
    EXPECT_EQ(service_->Stop(), 0);
  }
}

TEST_F(FixtureServiceTest, PicturesDecodeAndRepeatByteForByte) {
  Start({});
  struct Case {
    std::string target;
    const char* format;
    QSize size;
  };
  const Case cases[] = {
      {"/thumb/abc123.jpg", "JPEG", {300, 200}},
      {"/full/abc123.jpg", "JPEG", {1920, 1080}},
      {"/full/abc123.png", "PNG", {1920, 1080}},
  };
  // The expected size depends on the path: 300 by 200 for thumbnails, 1920 by 1080 for full
  // pictures in either format.
  for (const Case& c : cases) {
    const std::string bytes = Body(c.target);
    const QImage picture = QImage::fromData(QByteArray::fromStdString(bytes), c.format);
    // A picture that does not decode is null and has size 0 by 0, so this also catches broken
    // data.
    EXPECT_EQ(picture.size(), c.size) << c.target;
    EXPECT_EQ(Body(c.target), bytes) << c.target;
  }
  // Ids that differ in one character must still give different pictures.
  EXPECT_NE(Body("/thumb/abc124.jpg"), Body("/thumb/abc123.jpg"));
  // Near misses of the valid paths: an id in capitals, a thumbnail as PNG, a full picture as GIF,
  // another API version.
  for (const std::string target : {"/", "/w/abc123", "/thumb/ABC.jpg", "/thumb/abc.png", "/full/abc.gif", "/api/v2/search"}) {
    if (const auto result = Get(target)) {
      EXPECT_EQ(result->status, 404) << target;
    }
  }
}

TEST_F(FixtureServiceTest, FullPicturesCanComeSlowlyOrNotAtAll) {
  Start({"--full-send-ms", "600"});
  // Fetched before the clock starts, and kept to compare with the thumbnail of the next service.
  const std::string quick = Body("/thumb/abc123.jpg");
  const auto start = std::chrono::steady_clock::now();
  const std::string slow = Body("/full/abc123.jpg");
  // The bound is 100 ms below the 600 asked for, which leaves room for imprecise timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(slow), "JPEG").size(), QSize(1920, 1080));
  EXPECT_EQ(service_->Stop(), 0);

  Start({"--missing-full"});
  // --missing-full takes away the full pictures only; the thumbnail equals the one from the
  // previous process.
  EXPECT_EQ(Body("/thumb/abc123.jpg"), quick);
  for (const std::string target : {"/full/abc123.jpg", "/full/abc123.png"}) {
    if (const auto result = Get(target)) {
      EXPECT_EQ(result->status, 404) << target;
    }
  }
  // The pictures themselves are the same as ever.
  EXPECT_EQ(service_->Stop(), 0);
  // A third process without the delay must send the same bytes, so slow sending changes the timing
  // and not the content.
  Start({});
  EXPECT_EQ(Body("/full/abc123.jpg"), slow);
}

TEST_F(FixtureServiceTest, TheLogGainsOneLinePerRequestAsItWasReceived) {
  // The temporary stream closes at the end of the statement, so the line is in the file before the
  // service starts. Finding it again below shows that the service appends to an existing log.
  std::ofstream(LogPath()) << "an earlier line\n";
  Start({"--key", "k"});
  Get("/api/v1/search?categories=101&purity=100&atleast=1920x1080&sorting=hot&order=desc&page=2");
  Get("/api/v1/search?page=1&apikey=no");
  Get("/missing?x=1");
  // The service is still running here, so its lines must have reached the file by the time the
  // client has the answers.
  std::istringstream log(ReadAll(LogPath()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // Each line is the method, the target exactly as sent with its query and key, and the status.
  // Refused and unknown requests are logged like the others.
  EXPECT_THAT(lines, ElementsAre("an earlier line",
                                 "GET /api/v1/search?categories=101&purity=100&atleast=1920x1080&sorting=hot"
                                 "&order=desc&page=2 200",
                                 "GET /api/v1/search?page=1&apikey=no 401", "GET /missing?x=1 404"));
}

TEST_F(FixtureServiceTest, AnAnswerFileIsServedForEverySearchAsItReadsThen) {
  const std::filesystem::path answer = folder_.path() / "answer.json";
  // As a temporary, the stream is flushed and closed at once, so the service finds the complete
  // file.
  std::ofstream(answer) << "{\"data\":[{}]}";
  Start({"--answer-file", answer.string(), "--key", "k"});
  EXPECT_EQ(Body("/api/v1/search?page=1&apikey=k"), "{\"data\":[{}]}");
  // Replaced while the service runs: the next answer must be the new text, which shows that the
  // file is read again for each search and passed on without being parsed.
  std::ofstream(answer) << "not JSON";
  EXPECT_EQ(Body("/api/v1/search?page=2&apikey=k"), "not JSON");
  // The key is checked all the same.
  EXPECT_EQ(Get("/api/v1/search?page=1&apikey=no")->status, 401);
}

TEST_F(FixtureServiceTest, TermAndInterruptStopItCleanly) {
  // A service that did not catch these signals would be ended by them, and Stop would return 143
  // for SIGTERM and 130 for SIGINT.
  for (const int signal : {SIGTERM, SIGINT}) {
    Start({});
    EXPECT_EQ(service_->Stop(signal), 0) << signal;
  }
}

TEST_F(FixtureServiceTest, BadOptionsAreRefusedWithAMessage) {
  // The first element of each list is the option at fault, by which the message is checked below.
  // The values are no number, out of range, missing altogether, or belong to an option that is
  // refused.
  const std::vector<std::string> cases[] = {
      {"--port", "http"}, {"--port", "70000"}, {"--pages", "0"}, {"--per-page", "101"},
      {"--delay-ms", "-1"}, {"--thumb-delay-ms", "60001"}, {"--key"}, {"--bind", "0.0.0.0"},
      {"--full-send-ms", "x"},
  };
  for (const auto& options : cases) {
    // Made directly, since Start would insist on the line with the address.
    ServiceProcess service(options, folder_.path() / "stderr");
    // Returns empty once the process has ended and its end of the pipe is closed; a line here
    // would mean that the service had accepted the option.
    EXPECT_THAT(service.ReadLine(), IsEmpty());
    // Exit status 2 marks refused options, as distinct from the 0 of a clean stop.
    EXPECT_EQ(service.Wait(), 2) << options[0];
    // Read after Wait, when the process can write nothing more to the file.
    EXPECT_THAT(ReadAll(folder_.path() / "stderr"), HasSubstr(options[0])) << options[0];
  }
}

}  // namespace
}  // namespace bz::test
