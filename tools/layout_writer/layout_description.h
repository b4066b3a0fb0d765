#pragma once
// The readable description of a window layout and its translation into the
// kit's record tree.
//
//   # comment
//   [layout name]          one block per control, in layout order
//   kind = Button          a kind key of the layout schema
//   parent = name          an earlier control (not for the window box)
//   tab-page = 0           the page of the parent tab control
//   geometry = l, t, w, h  relative to the parent
//   visible = 1, disabled = 0
//   key = value            an attribute of the kind: a number (decimal or
//                          0x hex), a "text", a font ("face", size,
//                          regular|bold), a picture path, a skin (three
//                          picture paths) or a list of "texts"
//
// Each control follows its parent, so that the description's order is the
// order in which the kit creates and binds the controls.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_buffer.h"
#include "kit/format/layout_record.h"

namespace bz::tools {

// Reads a picture named by the description; nothing when it cannot be read.
using PictureReader = std::function<std::optional<ByteBuffer>(const std::string& path)>;

struct DescriptionResult {
  std::optional<kit::LayoutRecord> root;
  std::string error;  // "line N: ..." when root is empty
};

DescriptionResult TranslateLayoutDescription(std::string_view description, const PictureReader& readPicture);

}  // namespace bz::tools
