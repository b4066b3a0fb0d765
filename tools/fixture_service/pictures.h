#pragma once
// The pictures the fixture serves, drawn from the picture's id alone: the
// same id always gives the same bytes, other ids other pictures. Needs a
// QGuiApplication for the id's lettering.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace bz::fixture {

enum class PictureFormat { kJpeg, kPng };

// 300 x 200, JPEG.
std::string Thumbnail(std::string_view id);

// 1920 x 1080.
std::string FullPicture(std::string_view id, PictureFormat format);

// The pictures once drawn, for the server's threads to share: drawing a
// full-size picture takes tens of milliseconds, which would swamp any delay
// the service is asked to add. Holds a bounded number and starts afresh when
// full.
class PictureStore {
 public:
  std::string Thumbnail(std::string_view id);
  std::string FullPicture(std::string_view id, PictureFormat format);

 private:
  static constexpr size_t kMostPictures = 256;
  template <class Draw>
  std::string Remembered(std::string key, const Draw& draw);

  std::mutex mutex_;
  // Qt's text drawing from several threads at once can differ by a pixel,
  // and a picture must be the same bytes every time: one draws at a time.
  std::mutex drawing_;
  std::map<std::string, std::string, std::less<>> pictures_;
};

}  // namespace bz::fixture
