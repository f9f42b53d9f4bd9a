#include "editor/text_form.h"

#include <optional>

#include "editor/line_store.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace editor {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr char kCtrlZ = 26;
// Bytes 20 and 21 are shown as "¶" and "§", and a German text needs its "§":
// in a UTF-8 document they stand for these characters, every other control
// byte for itself.
constexpr char kPilcrowByte = 20, kSectionByte = 21;

std::string_view UpToCtrlZ(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kCtrlZ));
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
  const std::size_t from = s.find_first_not_of(" \t\r");
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::UpperCaseGermanChar(a[i]) != platform::UpperCaseGermanChar(b[i])) return false;
  return true;
}

}  // namespace

bool CharFromUnicode(char32_t c, char& out) {
  if (c < 0x20 || c == 0x7F) {  // control characters as they are
    if (c == char32_t(kPilcrowByte) || c == char32_t(kSectionByte)) return false;
    out = char(c);
    return true;
  }
  const std::optional<uint8_t> b = platform::UnicodeToCp437(c);
  if (!b || *b == 255 || *b == 127 ||
      (*b < 32 && *b != uint8_t(kPilcrowByte) && *b != uint8_t(kSectionByte)))
    return false;
  out = char(*b);
  return true;
}

TextForm DetectTextForm(std::string_view bytes, const TextForm& fallback) {
  TextFormProbe probe(fallback);
  probe.Feed(bytes);
  return probe.Form();
}

bool TextFormProbe::Feed(std::string_view bytes) {
  if (Settled()) return false;
  const std::size_t z = bytes.find(kCtrlZ);
  if (z != std::string_view::npos) {
    bytes = bytes.substr(0, z);
    ended_ = true;
  }
  if (head_.size() < kBom.size()) head_ += bytes.substr(0, kBom.size() - head_.size());
  if (!lineEnd_) {
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string_view::npos) {
      lineEnd_ = true;
      lf_ = bytes[end] == '\n';
    }
  }
  mark_ = mark_ || bytes.find(kParagraphMark) != std::string_view::npos;
  for (std::size_t i = 0; i < bytes.size() && !beyondAscii_; ++i)
    beyondAscii_ = (bytes[i] & 0x80) != 0;
  if (utf8_) {
    std::size_t i = 0;  // where in `bytes` the next sequence begins
    if (!carry_.empty()) {
      const std::string joined = carry_ + std::string(bytes.substr(0, 3));
      std::size_t j = 0;
      if (platform::NextUtf8(joined, j)) {
        i = j - carry_.size();
        carry_.clear();
      } else if (!ended_ && joined.size() < 4) {
        carry_ = joined;  // still cut off
        i = bytes.size();
      } else {
        utf8_ = false;
      }
    }
    while (utf8_ && i < bytes.size()) {
      const std::size_t from = i;
      if (platform::NextUtf8(bytes, i)) continue;
      // Cut off by the end of the piece: the next one may complete it.
      if (!ended_ && bytes.size() - from < 4)
        carry_ = std::string(bytes.substr(from));
      else
        utf8_ = false;
      break;
    }
  }
  return !Settled();
}

bool TextFormProbe::Settled() const {
  // Nothing after a Ctrl-Z counts; a first line end CR with a paragraph mark
  // or a byte sequence UTF-8 cannot hold is the program's own form, whatever
  // follows.
  return ended_ || (lineEnd_ && !lf_ && (mark_ || !utf8_));
}

TextForm TextFormProbe::Form() const {
  TextForm form;
  form.lf = lineEnd_ ? lf_ : fallback_.lf;
  const bool utf8 = utf8_ && carry_.empty();  // the file ended inside a sequence
  form.utf8 = !mark_ && (beyondAscii_ || form.lf) && utf8;
  form.bom = form.utf8 && head_ == kBom;
  form.blankLineParagraphs = (form.utf8 || form.lf) && !mark_;
  return form;
}
DecodedText DecodeText(std::string_view bytes, const TextForm& form) {
  DecodedText d;
  if (form == TextForm::Dos()) {  // the program's own: read as it stands
    d.text = bytes;
    return d;
  }
  std::string_view text = UpToCtrlZ(bytes);
  if (form.bom && text.starts_with(kBom)) text.remove_prefix(kBom.size());
  d.text.reserve(text.size() + text.size() / 16);
  // Line by line, as the reader splits them: at CR LF, LF or CR.
  std::string line, next;
  int number = 0;
  auto take = [&](std::string_view& rest, std::string& out) {
    out.clear();
    if (rest.empty()) return false;
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view raw = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
      rest.remove_prefix(end + (crlf ? 2 : 1));
    }
    ++number;
    if (!form.utf8) {
      out = raw;
      return true;
    }
    for (std::size_t i = 0; i < raw.size();) {
      const std::optional<char32_t> c = platform::NextUtf8(raw, i);
      char b = kStandIn;
      if (!c || !CharFromUnicode(*c, b)) {
        b = kStandIn;
        if (d.missing++ == 0) d.firstMissingLine = number;
      }
      out += b;
    }
    return true;
  };
  bool have = take(text, line);
  while (have) {
    const bool more = take(text, next);
    d.text += line;
    // The last line of a block before an empty line or the end.
    if (form.blankLineParagraphs && !IsBlankLine(line) && (!more || IsBlankLine(next)))
      d.text += kParagraphMark;
    d.text += "\r\n";
    line.swap(next);
    have = more;
  }
  return d;
}

std::string JoinParagraphLines(std::string_view decoded) {
  std::string out;
  out.reserve(decoded.size());
  while (!decoded.empty()) {
    const std::size_t end = decoded.find("\r\n");
    const std::string_view line = decoded.substr(0, end);
    decoded.remove_prefix(end == std::string_view::npos ? decoded.size() : end + 2);
    out += line;
    // A line inside a paragraph goes on after a blank; the last one and an
    // empty line end with their line end.
    out += IsBlankLine(line) || HasParagraphMark(line) ? "\r\n" : " ";
  }
  return out;
}

std::string EncodeLine(std::string_view line, const TextForm& form) {
  std::string s(line);
  if (form.blankLineParagraphs) std::erase(s, kParagraphMark);
  s = TrimRightBlanks(s);
  if (form.utf8) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
      const auto b = uint8_t(c);
      if ((b < 32 && c != kPilcrowByte && c != kSectionByte) || b == 127)
        out += c;
      else
        platform::AppendUtf8(out, platform::kCp437ToUnicode[b]);
    }
    s = std::move(out);
  }
  return s + (form.lf ? "\n" : "\r\n");
}

std::string FileStart(const TextForm& form) {
  return form.utf8 && form.bom ? std::string(kBom) : std::string();
}

TextForm ParseTextSettings(std::string_view text, std::string& problems) {
  TextForm form = TextForm::Dos();
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    const std::string_view value = Trim(line.substr(eq == line.npos ? line.size() : eq + 1));
    if (eq != line.npos && SameWord(Trim(line.substr(0, eq)), "NEWTEXT")) {
      if (SameWord(value, "UTF-8") || SameWord(value, "UTF8")) {
        form = TextForm::Linux();
        continue;
      }
      if (SameWord(value, "CP437") || SameWord(value, "DOS")) {
        form = TextForm::Dos();
        continue;
      }
    }
    problems += (problems.empty() ? "" : ", ") + std::string(kTextSettingsFile) + " Zeile " +
                std::to_string(number);
  }
  return form;
}

std::string FormLabel(const TextForm& form) {
  if (form.utf8) return form.lf ? "UTF-8" : "U8CRLF";
  return form.lf ? "LF" : "";
}

}  // namespace editor
