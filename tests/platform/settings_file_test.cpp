/*
 * Exercises reading and writing single keys of an INI file, mostly by storing exact bytes, making
 * one call and comparing the result or the bytes left on disk. The fixture gives each test a
 * folder of its own and routes Read and Write to bz.ini inside it, while Store and Stored go round
 * the code under test. The later tests make writing fail or put something other than a plain file
 * at the path, and then check that nothing changed and no extra file stayed behind.
 */
#include "platform/settings_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/special_files.h"
#include "support/temporary_files.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;

// Stream buffer iterators skip no whitespace, so the bytes come back exactly. A file that cannot
// be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Directory order is unspecified, so the names are sorted to compare with a fixed list. Tests use
// this to notice a temporary file left beside bz.ini.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes the low byte of each unit first, after the byte order mark: u'配' is 0x914D and becomes 4D
// 91. A character outside the basic plane arrives as two units and needs no special care.
std::string Utf16LeWithBom(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Googletest constructs a new fixture for each test, so bz.ini does not exist until the test
// stores or writes it.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::string Ini() const { return (folder_.path() / "bz.ini").string(); }
  void Store(std::string_view bytes) const { WriteBytes(Ini(), bytes); }
  std::string Stored() const { return ReadBytes(Ini()); }
  // The default is not empty, so a result of u"" can only mean a key that is present without a
  // value.
  Text Read(const Text& section, const Text& key, const Text& defaultValue = u"默认") const {
    return ReadProfileString(section, key, defaultValue, Ini());
  }
  bool Write(const Text& section, const Text& key, const Text& value) const {
    return WriteProfileString(section, key, value, Ini());
  }

  test::TemporaryFolder folder_;
};

TEST_F(SettingsFileTest, ReadsTheDefaultOnlyForWhatIsMissing) {
  EXPECT_EQ(Read(u"配置", u"APIkey"), u"默认") << "no file";
  const struct {
    const char* file;
    Text expected;
  } cases[] = {
      {"[其他]\nAPIkey=x\n", u"默认"},                     // no such section
      {"APIkey=x\n[配置]\n保存地址=/d/\n", u"默认"},        // the key stands before every section
      {"[配置]\n保存地址=/d/\n[其他]\nAPIkey=x\n", u"默认"},  // the key is in another section
      {"[配置]\n;APIkey=x\n", u"默认"},                    // a comment
      {"[配置]\nAPIkey\n", u"默认"},                       // no "="
      {"[配置]\nAPIkey=\n", u""},                        // present and empty
      {"[配置]\nAPIkey=  \t\n", u""},
      {"[配置]\nAPIkey=k1\nAPIkey=k2\n", u"k1"},          // the first one counts
      {"[配置]\nAPIkey=k1\n[配置]\nAPIkey=k2\n", u"k1"},
      {"[配置]\r\nAPIkey=k1\r\n", u"k1"},
      {"[配置]\nAPIkey=a=b", u"a=b"},                     // no line ending at the end
      // A CR alone ends a line, as LF and CRLF do.
      {"[配置]\rAPIkey=k1\r保存地址=/d/\r", u"k1"},
      {"[其他]\rAPIkey=x\r[配置]\rAPIkey=k1", u"k1"},
      {"[配置]\r保存地址=/d/\r[其他]\rAPIkey=x\r", u"默认"},
      {"[配置]\r\r\nAPIkey=k1\n\rx=1", u"k1"},          // mixed endings
      {"[配置]\rAPIkey=k1\r\r", u"k1"},
  };
  for (const auto& c : cases) {
    // Store truncates the file, so no case sees the text of the one before.
    Store(c.file);
    EXPECT_EQ(Read(u"配置", u"APIkey"), c.expected) << c.file;
  }
}

TEST_F(SettingsFileTest, MatchesNamesWithoutRegardToCaseOrBlanks) {
  // Blanks stand around the section name, the key and the value here, and the second lookup below
  // has them in its argument too.
  Store("[Settings]\n  ApiKey  =  secret value \t\n[ 配置 ]\n\t保存地址 = /home/u/下载图片/\n");
  EXPECT_EQ(Read(u"SETTINGS", u"apikey"), u"secret value");
  EXPECT_EQ(Read(u"settings", u" APIKEY "), u"secret value");
  EXPECT_EQ(Read(u"配置", u"保存地址"), u"/home/u/下载图片/");
  // APIkey exists only under [Settings], so asking for it under the other section has to give the
  // default.
  EXPECT_EQ(Read(u"配置", u"APIkey"), u"默认");
}

TEST_F(SettingsFileTest, DropsOnePairOfMatchingQuotesAroundTheWholeValue) {
  const struct {
    const char* value;
    Text expected;
  } cases[] = {
      {"\"/home/me/Pictures/\"", u"/home/me/Pictures/"},
      {"'/home/me/Pictures/'", u"/home/me/Pictures/"},
      {"\"  keeps its blanks \t\"", u"  keeps its blanks \t"},
      {"  \"trimmed first\"  ", u"trimmed first"},
      {"\"\"", u""},
      {"''", u""},
      {"\"\"twice\"\"", u"\"twice\""},      // one pair only
      {"\"a\" and \"b\"", u"a\" and \"b"},  // the pair around the whole value
      {"\"", u"\""},                   // a quote alone is not a pair
      {"\"mixed'", u"\"mixed'"},
      {"'half", u"'half"},
      {"half\"", u"half\""},
      {"in \"the\" middle", u"in \"the\" middle"},
      {"\"保存地址\"", u"保存地址"},
  };
  for (const auto& c : cases) {
    // The value goes in verbatim after the equals sign. Blanks outside the quotes are trimmed
    // first, then one pair is dropped, and blanks inside that pair survive.
    Store(std::string("[配置]\nAPIkey=") + c.value + "\n");
    EXPECT_EQ(Read(u"配置", u"APIkey"), c.expected) << c.value;
  }
}

TEST_F(SettingsFileTest, ADefaultIsTrimmedOfTrailingBlanks) {
  const struct {
    const char* file;  // nullptr: no file
    Text defaultValue;
    Text expected;
  } cases[] = {
      {nullptr, u"默认  ", u"默认"},
      {nullptr, u"d \t \t", u"d"},
      {nullptr, u"  leading stays", u"  leading stays"},
      {nullptr, u"   ", u""},
      {"[其他]\n", u"/d/ ", u"/d/"},            // no such section
      {"[配置]\n", u"/d/ ", u"/d/"},            // no such key
      {"[配置]\nAPIkey=v\n", u"/d/ ", u"v"},   // the default is not used
      {"[配置]\nAPIkey=\"\"\n", u"/d/ ", u""},
      {"[配置]\nAPIkey=v\n", u"\"quoted\"", u"v"},
      {nullptr, u"\"quoted\" ", u"\"quoted\""},  // a default keeps its quotes
  };
  for (const auto& c : cases) {
    // Removes what the previous case stored, so that the cases without a file really find none.
    // Removing a file that does not exist is not an error.
    std::filesystem::remove(Ini());
    if (c.file) Store(c.file);
    EXPECT_EQ(Read(u"配置", u"APIkey", c.defaultValue), c.expected) << (c.file ? c.file : "no file");
  }
}

TEST_F(SettingsFileTest, CutsAValueToTheBuffer) {
  // The longest result a read gives is one UTF-16 unit short of the capacity.
  const size_t kept = kProfileValueCapacity - 1;
  const struct {
    Text value;
    Text expected;
  } cases[] = {
      {Text(kept, u'a'), Text(kept, u'a')},
      {Text(kept + 1, u'a'), Text(kept, u'a')},
      {Text(3 * kProfileValueCapacity, u'壁'), Text(kept, u'壁')},
      // Half of a surrogate pair is never kept.
      {Text(kept - 1, u'a') + u"\U0001F600", Text(kept - 1, u'a')},
  };
  for (const auto& c : cases) {
    // Writing an overlong value succeeds, and the cut shows on reading it back. In the last case
    // kept - 1 letters and a surrogate pair make kept + 1 units; cutting at kept would leave half
    // the pair, so the result stops at kept - 1.
    ASSERT_TRUE(Write(u"配置", u"APIkey", c.value));
    EXPECT_EQ(Read(u"配置", u"APIkey"), c.expected);
  }
  // The caller's default is held to the same limit as a stored value.
  EXPECT_EQ(Read(u"配置", u"missing", Text(kProfileValueCapacity, u'd')), Text(kept, u'd'));
}

TEST_F(SettingsFileTest, CreatesTheFileAndTheSection) {
  // The first write has to create both file and section; the second has to find that section and
  // add to it instead of starting another.
  ASSERT_TRUE(Write(u"配置", u"APIkey", u"k"));
  ASSERT_TRUE(Write(u"配置", u"保存地址", u"/d/下载图片/"));
  EXPECT_EQ(Stored(), "[配置]\nAPIkey=k\n保存地址=/d/下载图片/\n");
  EXPECT_EQ(Read(u"配置", u"APIkey"), u"k");
  EXPECT_EQ(Read(u"配置", u"保存地址"), u"/d/下载图片/");
  struct stat status {};
  ASSERT_EQ(stat(Ini().c_str(), &status), 0);
  // The mask removes the file type bits, which st_mode holds along with the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "a new settings file is the user's alone";
}

TEST_F(SettingsFileTest, ChangesOnlyTheKeysLineAndKeepsEverythingElse) {
  Store("; written by hand\n"
        "[其他]\n"
        "apikey=not this one\n"
        "\n"
        "[配置]\n"
        "  APIkey = old  ; \n"
        "# a note\n"
        "服务地址=http://127.0.0.1:8080\n"
        "\n"
        "[尾]\n"
        "z=9");
  // The key matches despite its different case, and the line keeps its indentation, its spelling
  // and the blanks around the equals sign. The whole old value goes, including the semicolon,
  // which does not start a comment after a value. The apikey line in the earlier section must
  // stay.
  ASSERT_TRUE(Write(u"配置", u"apikey", u"新的"));
  // This key is new to the section, so its line goes after the section's last line that is not
  // empty, ahead of the blank line before the next header.
  ASSERT_TRUE(Write(u"配置", u"保存地址", u"/pictures/"));
  // The last line, z=9, has no ending and must gain one first, or the new key would run into its
  // value.
  ASSERT_TRUE(Write(u"尾", u"y", u""));
  // A section that does not exist yet is added at the end of the file.
  ASSERT_TRUE(Write(u"新", u"x", u"1"));
  EXPECT_EQ(Stored(),
            "; written by hand\n"
            "[其他]\n"
            "apikey=not this one\n"
            "\n"
            "[配置]\n"
            "  APIkey = 新的\n"
            "# a note\n"
            "服务地址=http://127.0.0.1:8080\n"
            "保存地址=/pictures/\n"
            "\n"
            "[尾]\n"
            "z=9\n"
            "y=\n"
            "[新]\n"
            "x=1\n");
  // An empty value is written as y= and reads back as empty, not as the default.
  EXPECT_EQ(Read(u"尾", u"y"), u"");
}

TEST_F(SettingsFileTest, NewLinesFollowTheFilesLineEndings) {
  Store("[配置]\r\nAPIkey=a\r\n");
  // Replaces a value, adds a key and adds a section in turn, since each must produce CRLF by
  // itself.
  ASSERT_TRUE(Write(u"配置", u"APIkey", u"b"));
  ASSERT_TRUE(Write(u"配置", u"保存地址", u"/d/"));
  ASSERT_TRUE(Write(u"其他", u"k", u"v"));
  EXPECT_EQ(Stored(), "[配置]\r\nAPIkey=b\r\n保存地址=/d/\r\n[其他]\r\nk=v\r\n");

  // A file whose lines end in a CR alone keeps them, and no two lines become
  // one, however the file's endings are mixed.
  const struct {
    const char* before;
    const char* after;  // with 保存地址=/d/ written
  } cases[] = {
      {"[配置]\rAPIkey=a\r", "[配置]\rAPIkey=a\r保存地址=/d/\r"},
      {"[配置]\rAPIkey=a", "[配置]\rAPIkey=a\r保存地址=/d/\r"},
      {"[配置]\r", "[配置]\r保存地址=/d/\r"},
      {"[配置]\r保存地址=/old/\rAPIkey=a\r", "[配置]\r保存地址=/d/\rAPIkey=a\r"},
      {"[其他]\rk=v\r", "[其他]\rk=v\r[配置]\r保存地址=/d/\r"},
      {"[其他]\rk=v", "[其他]\rk=v\r[配置]\r保存地址=/d/\r"},
      // An added line ends as the line before it: ending it in the file's
      // CR would make one CRLF of it and the empty line's LF.
      {"[配置]\rAPIkey=a\n\n[尾]\rz=9\r", "[配置]\rAPIkey=a\n保存地址=/d/\n\n[尾]\rz=9\r"},
      {"[配置]\nAPIkey=a\r\n[尾]\nz=9\n", "[配置]\nAPIkey=a\r\n保存地址=/d/\r\n[尾]\nz=9\n"},
      {"[配置]\r保存地址=\" /old/ \"\r", "[配置]\r保存地址=/d/\r"},  // the quotes go with the value
      {"", "[配置]\n保存地址=/d/\n"},
      {"; note", "; note\n[配置]\n保存地址=/d/\n"},
  };
  for (const auto& c : cases) {
    Store(c.before);
    // The same write replaces the value where the key exists and adds a line elsewhere. A file
    // with no line ending to copy, such as an empty one, gets LF.
    ASSERT_TRUE(Write(u"配置", u"保存地址", u"/d/"));
    EXPECT_EQ(Stored(), c.after) << c.before;
    EXPECT_EQ(Read(u"配置", u"保存地址"), u"/d/") << c.before;
  }
}

TEST_F(SettingsFileTest, ReadsAndKeepsTheFilesEncoding) {
  const std::string utf8Bom = "\xEF\xBB\xBF";
  // The section header is on the first line, directly behind the byte order mark. Were the mark
  // taken as part of that line, the section would not be found.
  Store(utf8Bom + "[配置]\nAPIkey=k\n");
  EXPECT_EQ(Read(u"配置", u"APIkey"), u"k");
  ASSERT_TRUE(Write(u"配置", u"保存地址", u"/d/"));
  EXPECT_EQ(Stored(), utf8Bom + "[配置]\nAPIkey=k\n保存地址=/d/\n");

  Store(Utf16LeWithBom(u"[配置]\r\nAPIkey = 密钥\r\n保存地址=/旧/\r\n"));
  EXPECT_EQ(Read(u"配置", u"APIkey"), u"密钥");
  // Changing one value means decoding and encoding the whole file, so the comparison covers every
  // byte, including the mark and the untouched lines.
  ASSERT_TRUE(Write(u"配置", u"保存地址", u"/新/"));
  EXPECT_EQ(Stored(), Utf16LeWithBom(u"[配置]\r\nAPIkey = 密钥\r\n保存地址=/新/\r\n"));
}

TEST_F(SettingsFileTest, RefusesWhatWouldNotReadBackAsWritten) {
  const std::string before = "[配置]\nAPIkey=k\n";
  Store(before);
  const struct {
    Text section;
    Text key;
    Text value;
  } cases[] = {
      {u"配置", u"APIkey", u"k\n[配置]\nAPIkey=injected"},
      {u"配置", u"APIkey", u"k\rx"},
      {u"配置", u"a\nb", u"v"},
      {u"配\n置", u"APIkey", u"v"},
      {u"配]置", u"APIkey", u"v"},
      {u"配置", u"a=b", u"v"},
      {u"配置", u"", u"v"},
      {u"配置", u"  ", u"v"},
      {u"配置", u";k", u"v"},
      {u"配置", u"[k", u"v"},
  };
  // Each of these would read back as something else. A line break starts a new line, a bracket
  // ends the section name early, and a key beginning with a semicolon or a bracket looks like a
  // comment or a header. Key a=b with value v would be stored as a=b=v, which is key a with value
  // b=v.
  for (const auto& c : cases) EXPECT_FALSE(Write(c.section, c.key, c.value)) << Utf16ToUtf8(c.value);
  // One comparison after the loop is enough, since a change made by any case would still show.
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"bz.ini"});
}

TEST_F(SettingsFileTest, AWriteThatCannotFinishLeavesTheOldFileWhole) {
  const std::string before = "[配置]\nAPIkey=k\n保存地址=/d/\n";
  Store(before);
  // The disk is full, as far as this process can tell: writes beyond the
  // limit fail with EFBIG instead of raising SIGXFSZ.
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  // By default SIGXFSZ ends the process, which would take the whole test run with it.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = original;
  // The old text is 35 bytes, so the limit is 43, while the new text needs 1034: writing can start
  // but not finish. Only the soft limit is lowered, because an unprivileged process could not
  // raise the hard one again.
  small.rlim_cur = before.size() + 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = Write(u"配置", u"APIkey", Text(1000, u'x'));
  // Limit and handler are restored before any expectation, because the limit applies to every
  // regular file this process writes, including a test report.
  setrlimit(RLIMIT_FSIZE, &original);
  signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"bz.ini"});
}

TEST_F(SettingsFileTest, APlaceThatCannotBeWrittenChangesNothing) {
  const fs::path missingFolder = folder_.path() / "missing" / "bz.ini";
  EXPECT_FALSE(WriteProfileString(u"配置", u"APIkey", u"k", missingFolder.string()));
  // The write must not create the folder that is missing.
  EXPECT_FALSE(fs::exists(folder_.path() / "missing"));

  // A folder where the file should be cannot be read, so it is not replaced.
  const fs::path folderInstead = folder_.path() / "bz.ini";
  fs::create_directory(folderInstead);
  EXPECT_FALSE(Write(u"配置", u"APIkey", u"k"));
  EXPECT_TRUE(fs::is_directory(folderInstead));
  EXPECT_EQ(Read(u"配置", u"APIkey"), u"默认");
  // The folder is still the only entry, so no temporary file was left next to it.
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"bz.ini"});
}

TEST_F(SettingsFileTest, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write every file";
  const std::string before = "[配置]\nAPIkey=k\n";
  Store(before);
  // The folder stays writable, so renaming a new file over this one would succeed. The refusal has
  // to come from the permissions of the file itself.
  ASSERT_EQ(chmod(Ini().c_str(), 0400), 0);
  EXPECT_FALSE(Write(u"配置", u"APIkey", u"other"));
  EXPECT_EQ(Stored(), before);
}

TEST_F(SettingsFileTest, KeepsTheFilesPermissionsAndLinks) {
  const fs::path real = folder_.path() / "real.ini";
  WriteBytes(real, "[配置]\nAPIkey=a\n");
  // The mode differs from the 0600 of a newly created file, so it can only survive if the write
  // carries it over.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, Ini());

  ASSERT_TRUE(Write(u"配置", u"APIkey", u"b"));
  // Renaming a new file over bz.ini itself would replace the link and leave real.ini with the old
  // value.
  EXPECT_TRUE(fs::is_symlink(Ini()));
  EXPECT_EQ(ReadBytes(real), "[配置]\nAPIkey=b\n");
  struct stat status {};
  ASSERT_EQ(stat(real.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A FIFO, a device, or a link to either in the file's place: reading it
// would wait for a writer for ever, or never end. Each call runs in a child
// process under a time limit, so that such a regression fails the test
// rather than holding it up.
TEST_F(SettingsFileTest, AnythingButARegularFileReadsAsMissingAndIsNeverWritten) {
  constexpr std::chrono::seconds kPromptly(5);
  const fs::path fifo = folder_.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const test::SpecialFile& special : test::SpecialFiles(fifo)) {
    test::MakeSpecialFile(Ini(), special);
    EXPECT_TRUE(FileExists(Ini())) << special.what;
    // A child that is killed at the limit gives nullopt, which never equals a string, so a hanging
    // read shows up as a failed expectation.
    EXPECT_EQ(test::ResultInChild(kPromptly, [&] { return Utf16ToUtf8(Read(u"配置", u"APIkey")); }), "默认")
        << special.what;
    // The child can only hand back text, so the bool travels as a word.
    EXPECT_EQ(test::ResultInChild(kPromptly,
                                  [&] { return std::string(Write(u"配置", u"APIkey", u"k") ? "written" : "refused"); }),
              "refused")
        << special.what;
    // The write left it as it was, and no file beside it.
    EXPECT_TRUE(test::IsSpecialFile(Ini(), special)) << special.what;
    // The FIFO itself stays in the folder throughout, hence the second name.
    EXPECT_EQ(NamesIn(folder_.path()), (std::vector<std::string>{"bz.ini", "fifo"})) << special.what;
  }
}

TEST_F(SettingsFileTest, AnythingAtThePathExists) {
  EXPECT_FALSE(FileExists(Ini()));
  // A file of zero bytes still counts as existing.
  Store("");
  EXPECT_TRUE(FileExists(Ini()));
  EXPECT_TRUE(FileExists(folder_.path().string()));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace bz::platform
