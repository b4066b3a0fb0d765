// Build-time writer of the kit's resources: the window layout from its
// readable description, and skin containers from their pictures.
//
//   bz_layout_writer layout DESCRIPTION OUTPUT
//   bz_layout_writer skin OUTPUT PICTURE...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "kit/format/layout_record.h"
#include "layout_description.h"

namespace {

namespace fs = std::filesystem;

// An empty file yields an empty string, so callers can tell it from a file that failed to open or
// read, which yields nothing.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Only the eight signature bytes are compared; the rest of the picture is not decoded. The
// signature holds a CR LF pair, so it relies on ReadFile opening in binary mode.
std::optional<bz::ByteBuffer> ReadPicture(const fs::path& path) {
  auto bytes = ReadFile(path);
  if (!bytes || !bytes->starts_with("\x89PNG\r\n\x1a\n")) return std::nullopt;
  return bz::ByteBuffer(*bytes);
}

// Written beside the target and renamed, so that a failed run leaves no
// half-written resource for the next build to pick up.
bool WriteFile(const fs::path& path, const bz::ByteBuffer& bytes) {
  // The suffix is appended to the full path, so "a.bin" becomes "a.bin.part" in the same folder
  // and the rename stays within one directory.
  const fs::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers opening,
    // writing and flushing. The enclosing block then closes the file before the rename.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

int Usage() {
  std::fputs("usage: bz_layout_writer layout DESCRIPTION OUTPUT\n"
             "       bz_layout_writer skin OUTPUT PICTURE...\n",
             stderr);
  // Status 2 marks a wrong command line; the writers return 1 when a file fails.
  return 2;
}

int WriteLayout(const fs::path& descriptionPath, const fs::path& output) {
  const auto description = ReadFile(descriptionPath);
  if (!description) {
    std::fprintf(stderr, "%s: cannot be read\n", descriptionPath.c_str());
    return 1;
  }
  // Relative picture paths resolve against the description's folder, so the result does not depend
  // on the working directory.
  const fs::path folder = descriptionPath.parent_path();
  const auto result = bz::tools::TranslateLayoutDescription(
      *description, [&](const std::string& path) { return ReadPicture(folder / path); });
  if (!result.root) {
    std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), result.error.c_str());
    return 1;
  }
  if (!WriteFile(output, bz::kit::WriteLayoutRecord(*result.root))) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}

// Pictures are stored in command-line order. All are read before the output is touched, so one bad
// picture leaves an earlier output as it was.
int WriteSkin(const fs::path& output, const std::vector<fs::path>& pictures) {
  std::vector<bz::ByteBuffer> bytes;
  for (const fs::path& path : pictures) {
    auto picture = ReadPicture(path);
    if (!picture) {
      std::fprintf(stderr, "%s: not a readable PNG picture\n", path.c_str());
      return 1;
    }
    bytes.push_back(std::move(*picture));
  }
  if (!WriteFile(output, bz::kit::WriteBytesList(bytes))) {
    std::fprintf(stderr, "%s: cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "layout") return WriteLayout(args[1], args[2]);
  // "skin OUTPUT" alone gives two arguments and falls through to the usage text; at least one
  // picture is required.
  if (args.size() >= 3 && args[0] == "skin") return WriteSkin(args[1], {args.begin() + 2, args.end()});
  return Usage();
}
