/*
 * Turns about data into the title and text of a system message box and shows it. The text is built
 * from blocks in a fixed order, heading first and license last, with a blank line between them.
 * Empty fields leave no gap.
 */
#include "platform/win32/about_dialog.h"

#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// A text of the page's may hold a zero character; the box takes C strings.
std::wstring shown(const std::string& text) {
  std::wstring wide = widen(text);
  for (auto& c : wide) {
    // MessageBoxW stops reading at the first zero character, which would cut off all later blocks.
    if (c == L'\0') c = L' ';
  }
  return wide;
}

void add_block(std::wstring& text, const std::wstring& block) {
  if (block.empty()) return;
  if (!text.empty()) text += L"\n\n";
  text += block;
}

}  // namespace

std::wstring about_title(const AboutDialog& about) {
  return about.name.empty() ? L"About" : L"About " + shown(about.name);
}

std::wstring about_text(const AboutDialog& about) {
  std::wstring heading = shown(about.name);
  std::string version = about.version;
  // Version "2.1.0" with short version "2.1" gives "2.1.0 (2.1)"; equal values are shown once, and
  // a short version alone stands in for the version.
  if (!about.short_version.empty() && about.short_version != version) {
    version = version.empty() ? about.short_version : version + " (" + about.short_version + ")";
  }
  // The heading's emptiness is tested before appending, so a nameless dialog starts with a
  // capital: "Version 2.1.0".
  if (!version.empty()) heading += (heading.empty() ? L"Version " : L" version ") + shown(version);

  std::wstring text;
  add_block(text, heading);
  add_block(text, shown(about.comments));
  add_block(text, shown(about.copyright));
  if (!about.authors.empty()) {
    std::wstring authors = L"Authors: ";
    for (size_t i = 0; i < about.authors.size(); ++i) {
      if (i) authors += L", ";
      authors += shown(about.authors[i]);
    }
    add_block(text, authors);
  }
  if (!about.website.empty()) {
    std::wstring site = shown(about.website);
    // A label that merely repeats the address is left out.
    if (!about.website_label.empty() && about.website_label != about.website) {
      site = shown(about.website_label) + L": " + site;
    }
    add_block(text, site);
  }
  add_block(text, shown(about.credits));
  add_block(text, shown(about.license));
  return text;
}

void show_about(HWND owner, const AboutDialog& about) {
  MessageBoxW(owner, about_text(about).c_str(), about_title(about).c_str(),
              MB_OK | MB_ICONINFORMATION);
}

}  // namespace quillmar::platform::win32
