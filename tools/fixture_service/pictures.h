#pragma once
// The pictures the fixture serves, drawn from the picture's id alone: the
// same id always gives the same bytes, other ids other pictures. Needs a
// QGuiApplication for the id's lettering.

#include <string>
#include <string_view>

namespace bz::fixture {

enum class PictureFormat { kJpeg, kPng };

// 300 x 200, JPEG.
std::string Thumbnail(std::string_view id);

// 1920 x 1080.
std::string FullPicture(std::string_view id, PictureFormat format);

}  // namespace bz::fixture
