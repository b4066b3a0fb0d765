#pragma once
// Forms in which a picture's path is handed to the desktops' setting tools.

#include <string>
#include <string_view>

namespace bz::platform {

// "file://" and the path, every byte other than an unreserved character or
// "/" percent-encoded.
std::string FileUri(std::string_view path);

// A JavaScript string literal in double quotes that reads as `text`.
std::string JavaScriptStringLiteral(std::string_view text);

// A GVariant text of a string, in single quotes, that reads as `text`
// (valid UTF-8).
std::string GVariantStringLiteral(std::string_view text);

// Whether sway can be given the path in its command language: sway parses
// the command and then expands the path as shell words, differently from
// one version to the next, so only paths that read the same under every
// such parsing are passed on: ASCII letters, digits, single spaces and
// "/._-+,@%=:", and any non-ASCII character.
bool SwayTakesPathLiterally(std::string_view path);

}  // namespace bz::platform
