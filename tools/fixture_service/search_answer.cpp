/*
 * Computes search answers instead of storing a catalogue. The selected categories and purities,
 * the sorting and the order form a seed; a result's number across the whole catalogue is added to
 * it, and the hash of both is the result's id. The page only decides which numbers are listed. No
 * state is kept between calls.
 */
#include "search_answer.h"

#include <json/json.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bz::fixture {
namespace {

constexpr std::array<std::string_view, 3> kCategories = {"general", "anime", "people"};
constexpr std::array<std::string_view, 3> kPurities = {"sfw", "sketchy", "nsfw"};
constexpr std::string_view kDefaultCategories = "111";
constexpr std::string_view kDefaultPurity = "100";
// Far beyond any catalogue's last page; larger numbers are read as this one.
constexpr long long kHighestPage = 1'000'000;
// Every eighth picture is a PNG, as on the real service some are.
constexpr long long kPngEvery = 8;

// Position i of the flags stands for names[i]; missing positions count as not selected and extra
// ones are ignored. "101" gives general and people. "000" is not empty, so it selects nothing and
// does not fall back to the defaults.
std::vector<std::string_view> Selected(std::string_view flags, std::string_view defaults,
                                       const std::array<std::string_view, 3>& names) {
  if (flags.empty()) flags = defaults;
  std::vector<std::string_view> selected;
  for (size_t i = 0; i < names.size() && i < flags.size(); ++i)
    if (flags[i] == '1') selected.push_back(names[i]);
  return selected;
}

// The text has to be a number to its end, so "2x" and "" give 1. A run of digits too long for long
// long is still consumed whole and gives the highest page.
long long PageNumber(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::invalid_argument || end != text.data() + text.size()) return 1;
  if (error == std::errc::result_out_of_range || value > kHighestPage) return kHighestPage;
  return value < 1 ? 1 : value;
}

// Six characters of [0-9a-z], like the service's ids, fixed by the text.
std::string PictureId(std::string_view seed) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : seed) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string id;
  // Takes base-36 digits from the lowest up, so a hash of 37 would give "110000". Six digits allow
  // about 2.2 billion ids, so different seeds can in principle share one.
  for (int i = 0; i < 6; ++i, hash /= kDigits.size()) id += kDigits[hash % kDigits.size()];
  return id;
}

std::string Joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (const auto name : names) text.append(name).append(",");
  return text;
}

Json::Value Result(long long number, std::string_view category, std::string_view purity, const std::string& seed,
                   const std::string& baseUrl) {
  const std::string id = PictureId(seed + std::to_string(number));
  const std::string thumbnail = baseUrl + "/thumb/" + id + ".jpg";
  Json::Value result;
  result["id"] = id;
  result["url"] = baseUrl + "/w/" + id;
  result["category"] = std::string(category);
  result["purity"] = std::string(purity);
  result["resolution"] = "1920x1080";
  // Goes by the number, not the id: results 7, 15, 23 and so on are PNGs.
  result["path"] = baseUrl + "/full/" + id + (number % kPngEvery == kPngEvery - 1 ? ".png" : ".jpg");
  // The program reads only the small size; the others name the same
  // picture so that every URL of the answer is served.
  result["thumbs"]["large"] = thumbnail;
  result["thumbs"]["original"] = thumbnail;
  result["thumbs"]["small"] = thumbnail;
  return result;
}

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, value);
}

}  // namespace

std::string SearchAnswer(const Catalogue& catalogue, const SearchQuery& query, const std::string& baseUrl) {
  const auto categories = Selected(query.categories, kDefaultCategories, kCategories);
  const auto purities = Selected(query.purity, kDefaultPurity, kPurities);
  const bool empty = categories.empty() || purities.empty();
  // Widened before multiplying, so the product is not computed in int.
  const long long total = empty ? 0 : static_cast<long long>(catalogue.pages) * catalogue.perPage;
  const long long page = PageNumber(query.page);
  // Built from the resolved names, so an empty categories value and "111" give the same ids. The
  // page is left out because the numbers already run on across pages.
  const std::string seed = Joined(categories) + "|" + Joined(purities) + "|" + query.sorting + "|" + query.order + "|";

  Json::Value answer;
  // Set up front so that a page without results shows an empty array and not null.
  answer["data"] = Json::arrayValue;
  const long long first = (page - 1) * catalogue.perPage;
  // With 24 results on each of 3 pages, page 2 lists numbers 24 to 47, and page 4 would start at
  // 72, which is the total, so it lists none.
  for (long long number = first; number < total && number < first + catalogue.perPage; ++number) {
    const auto category = categories[static_cast<size_t>(number) % categories.size()];
    // The category changes with each result and the purity after each full round of categories.
    // With three categories and two purities, number 4 gets category 4 % 3 = 1 and purity 4 / 3 %
    // 2 = 1. An empty selection makes the total 0, so neither division meets a zero.
    const auto purity = purities[static_cast<size_t>(number / static_cast<long long>(categories.size())) % purities.size()];
    answer["data"].append(Result(number, category, purity, seed, baseUrl));
  }
  answer["meta"]["current_page"] = static_cast<Json::Int64>(page);
  // An empty catalogue still reports one page, while current_page repeats the page asked for even
  // when it lies past the last.
  answer["meta"]["last_page"] = empty ? 1 : catalogue.pages;
  answer["meta"]["per_page"] = catalogue.perPage;
  answer["meta"]["total"] = static_cast<Json::Int64>(total);
  return Compact(answer);
}

std::string UnauthorizedAnswer() {
  Json::Value answer;
  answer["error"] = "Unauthorized";
  return Compact(answer);
}

}  // namespace bz::fixture
