/*
 * Converts between cards of the card file and vCard text. VCardOf writes one card as a folded
 * version 3.0 vCard. ReadVCards goes the other way: Unfold joins the physical lines, ParseLine
 * turns each into a property, and the properties between BEGIN and END go to a CardReader, which
 * decodes them, maps them to card fields and converts those to CP437. A vCard that fails stays in
 * the result with its reason, so one bad entry does not stop the rest.
 */
#include "vcard.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "address/card_file.h"
#include "card_text.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace kittwerk {

using address::CardRecord;

namespace {

// Private properties that carry the access code and the mark through an export and import. VCardOf
// writes them and CardReader reads them, so both sides must use the same names.
constexpr std::string_view kCodeProperty = "X-RA-ZODO-CODE";
constexpr std::string_view kMarkProperty = "X-RA-ZODO-MARK";

// Changes ASCII letters only. Bytes of UTF-8 sequences pass through unchanged, independent of the
// locale.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

// --- Writing ------------------------------------------------------------------

std::string Escaped(std::string_view utf8) {
  // Works in one pass, so the backslashes it adds are not escaped again. A line feed becomes the
  // two characters \n, as a raw one would end the content line.
  std::string out;
  for (char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// One content line, folded so that no line exceeds 75 bytes (a UTF-8
// sequence is never split).
void PutLine(std::string& out, std::string_view line) {
  bool first = true;
  for (std::size_t i = 0;;) {
    // Continuation lines start with a blank that counts towards the 75 bytes, which leaves 74 for
    // the text.
    const std::size_t room = first ? 75 : 74;
    if (!first) out += ' ';
    if (line.size() - i <= room) {
      out.append(line.substr(i));
      out += "\r\n";
      return;
    }
    // The loop below moves the cut back while it would land on a UTF-8 continuation byte. It stops
    // at i + 1, so each round takes at least one byte and the folding ends.
    std::size_t end = i + room;
    while (end > i + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    out.append(line.substr(i, end - i));
    out += "\r\n";
    i = end;
    first = false;
  }
}

// "12345 Ort" as postal code and locality: the first word is the postal
// code when it holds a digit and a locality follows it.
std::pair<std::string, std::string> SplitTown(const std::string& town) {
  // "12345 Ort" gives {"12345", "Ort"}; a town of two words without a digit in the first stays
  // whole as the locality. Exactly one blank is dropped at the split, the one that JoinedTown puts
  // back.
  const std::size_t blank = town.find(' ');
  if (blank == std::string::npos || blank == 0 || blank + 1 >= town.size()) return {"", town};
  const std::string code = town.substr(0, blank);
  if (code.find_first_of("0123456789") == std::string::npos) return {"", town};
  return {code, town.substr(blank + 1)};
}

// Adds the blank only when both parts exist, so a missing part leaves no blank at either end.
std::string JoinedTown(const std::string& postal, const std::string& locality) {
  if (postal.empty()) return locality;
  if (locality.empty()) return postal;
  return postal + " " + locality;
}

}  // namespace

// Looks only at the first line that is not blank, after an optional byte order mark. Case and
// trailing blanks do not matter. Text of nothing but white space is not a vCard.
bool LooksLikeVCard(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  std::string_view first = text.substr(start, text.find_first_of("\r\n", start) - start);
  while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.remove_suffix(1);
  return Upper(first) == "BEGIN:VCARD";
}

std::string VCardOf(const CardRecord& c) {
  const std::string name = Utf8FromCardText(c.name.Text());
  const std::string first = Utf8FromCardText(c.firstName.Text());
  const std::string company = Utf8FromCardText(c.company.Text());
  const std::string addition = Utf8FromCardText(c.addition.Text());
  const std::string street = Utf8FromCardText(c.street.Text());
  const std::string town = Utf8FromCardText(c.town.Text());
  const std::string phone = Utf8FromCardText(c.phone.Text());
  const std::string fax = Utf8FromCardText(c.fax.Text());
  const std::string code = Utf8FromCardText(c.accessCode.Text());
  std::vector<std::string> remarks;
  // Only empty lines at the end are dropped. An empty line before a filled one stays, so that the
  // filled one returns to the same remark line when the vCard is read.
  for (const auto& r : c.remarks) remarks.push_back(Utf8FromCardText(r.Text()));
  while (!remarks.empty() && remarks.back().empty()) remarks.pop_back();

  // FN is first name and name, or whichever of the two exists, then the company, then the access
  // code.
  std::string fn = first.empty() ? name : name.empty() ? first : first + " " + name;
  if (fn.empty()) fn = company.empty() ? code : company;

  std::string out;
  PutLine(out, "BEGIN:VCARD");
  PutLine(out, "VERSION:3.0");
  PutLine(out, "N:" + Escaped(name) + ";" + Escaped(first) + ";;;");
  PutLine(out, "FN:" + Escaped(fn));
  if (!company.empty()) PutLine(out, "ORG:" + Escaped(company));
  // The address has seven components in fixed order: post office box, addition, street, locality,
  // region, postal code, country. Box, region and country stay empty, but their semicolons are
  // needed because ReadCard finds the parts by position.
  if (!addition.empty() || !street.empty() || !town.empty()) {
    const auto [postal, locality] = SplitTown(town);
    PutLine(out, "ADR:;" + Escaped(addition) + ";" + Escaped(street) + ";" + Escaped(locality) +
                     ";;" + Escaped(postal) + ";");
  }
  if (!phone.empty()) PutLine(out, "TEL;TYPE=voice:" + Escaped(phone));
  if (!fax.empty()) PutLine(out, "TEL;TYPE=fax:" + Escaped(fax));
  if (!remarks.empty()) {
    std::string note;
    for (std::size_t i = 0; i < remarks.size(); ++i) note += (i ? "\n" : "") + remarks[i];
    PutLine(out, "NOTE:" + Escaped(note));
  }
  // Written even when other fields could yield a code: on reading, an access code given here takes
  // precedence over one derived from the names.
  PutLine(out, std::string(kCodeProperty) + ":" + Escaped(code));
  if (c.Marked()) PutLine(out, std::string(kMarkProperty) + ":*");
  PutLine(out, "END:VCARD");
  return out;
}

// --- Reading ------------------------------------------------------------------

namespace {

struct Parameter {
  std::string name;  // upper case; empty for a bare value (vCard 2.1 "TEL;FAX:")
  std::string value;
};

// One content line after unfolding. The value stays raw because its decoding depends on the
// parameters, and its escapes depend on the version of the whole vCard, which is known only after
// all properties have been seen.
struct Property {
  int line = 0;
  std::string name;  // upper case, without its group
  std::vector<Parameter> parameters;
  std::string value;  // as written (still encoded and escaped)

  // The values of the TYPE parameters and the bare parameters, upper case.
  std::set<std::string> Types() const {
    // Both notations end in one set: "TYPE=voice,pref" gives VOICE and PREF, and the bare
    // "TEL;FAX" gives FAX. Parameters with another name are skipped.
    std::set<std::string> types;
    for (const Parameter& p : parameters) {
      if (!p.name.empty() && p.name != "TYPE") continue;
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = p.value.find(',', start);
        types.insert(Upper(p.value.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    return types;
  }
  std::string Param(std::string_view parameterName) const {
    // The first parameter of that name wins, with its value in the case it was written. The name
    // to look for must be upper case, as ParseLine stores it.
    for (const auto& p : parameters)
      if (p.name == parameterName) return p.value;
    return {};
  }
  // ENCODING=..., or a bare QUOTED-PRINTABLE / BASE64 of vCard 2.1.
  std::string Encoding() const {
    // ParseLine has already put bare values in upper case, so they can be compared directly. A
    // bare encoding overrides an ENCODING parameter.
    std::string e = Upper(Param("ENCODING"));
    for (const auto& p : parameters)
      if (p.name.empty() && (p.value == "QUOTED-PRINTABLE" || p.value == "BASE64")) e = p.value;
    return e;
  }
  bool Binary() const {
    const std::string e = Encoding();
    return e == "BASE64" || e == "B";
  }
};

// Where the name and parameters end: the first colon outside double quotes.
std::size_t ValueColon(std::string_view line) {
  // A quoted parameter value may itself contain a colon, which must not end the head.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Splits at `sep` outside double quotes.
std::vector<std::string> SplitOutsideQuotes(std::string_view s, char sep) {
  // Starts with one part, so even an empty input gives a result with an element 0. The quotes stay
  // in the parts.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (c == sep && !quoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

std::optional<Property> ParseLine(std::string_view line, int number) {
  // Without a colon, or with nothing before it, the line is no property. ReadVCards relies on this
  // to recognise the continuation lines of base64 data.
  const std::size_t colon = ValueColon(line);
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::vector<std::string> head = SplitOutsideQuotes(line.substr(0, colon), ';');
  Property p;
  p.line = number;
  p.name = Upper(head[0]);
  // Drops the group prefix: "item1.TEL" becomes "TEL".
  if (const std::size_t dot = p.name.rfind('.'); dot != std::string::npos) p.name.erase(0, dot + 1);
  for (std::size_t i = 1; i < head.size(); ++i) {
    const std::string& part = head[i];
    const std::size_t eq = part.find('=');
    Parameter param;
    if (eq == std::string::npos) {
      // A bare value keeps an empty name, by which Types and Encoding recognise it.
      param.value = Upper(part);
    } else {
      param.name = Upper(part.substr(0, eq));
      param.value = part.substr(eq + 1);
      // The quotes only protected separators during the split and are not part of the value. Types
      // can therefore split a quoted list such as "voice,fax" at its comma.
      if (param.value.size() >= 2 && param.value.front() == '"' && param.value.back() == '"')
        param.value = param.value.substr(1, param.value.size() - 2);
    }
    p.parameters.push_back(std::move(param));
  }
  p.value = std::string(line.substr(colon + 1));
  return p;
}

// Works on the raw text, because Unfold needs the answer before the line is parsed. Only the part
// before the colon is searched, so the words in a value do not count.
bool QuotedPrintableHead(std::string_view line) {
  const std::size_t colon = ValueColon(line);
  if (colon == std::string_view::npos) return false;
  return Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// `number` is that of the first physical line, so messages point to where a folded property
// begins.
struct Line {
  int number;
  std::string text;
};

// The content lines: folded lines joined (a line break followed by a blank
// or a tab), and the soft line breaks of quoted-printable values ("=" at the
// end of the line).
std::vector<Line> Unfold(std::string_view text) {
  // Physical lines are counted even when they are joined to the one before.
  std::vector<Line> lines;
  int number = 0;
  bool softBreak = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view physical = text.substr(i, end - i);
    i = end;
    if (i < text.size()) i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    ++number;
    // Must be tested before the folding rule: after a soft break the next line belongs to the
    // value in full, including a leading blank, and only the "=" is removed. The flag is set only
    // once a line has been stored, so lines.back() exists.
    if (softBreak) {
      lines.back().text.pop_back();
      lines.back().text.append(physical);
    } else if (!lines.empty() && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
      lines.back().text.append(physical.substr(1));
    } else {
      lines.push_back({number, std::string(physical)});
    }
    const std::string& last = lines.back().text;
    // Tested on the joined line, which still holds the property head, so a value can run over
    // several soft breaks. An "=" at the end of other values, such as base64 padding, does not
    // count.
    softBreak = !last.empty() && last.back() == '=' && QuotedPrintableHead(last);
  }
  return lines;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string QuotedPrintableDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "=C3=A4" becomes the two bytes C3 and A4. An "=" without two hex digits after it is kept as
    // it stands, so a malformed value loses nothing.
    if (s[i] == '=' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Windows-1252 at 0x80..0x9F (0: undefined).
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The value's bytes (quoted-printable decoded) as UTF-8, by its CHARSET.
bool ValueAsUtf8(const Property& p, std::string& utf8, std::string& why) {
  // Quoted-printable must be undone first, as the character set applies to the decoded bytes.
  const std::string bytes =
      p.Encoding() == "QUOTED-PRINTABLE" ? QuotedPrintableDecoded(p.value) : p.value;
  const std::string charset = Upper(p.Param("CHARSET"));
  utf8.clear();
  if (charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "US-ASCII" ||
      charset == "ASCII") {
    // Decoding serves only as a check here; the bytes themselves are taken over. Without a CHARSET
    // the text must be valid UTF-8, as guessing another set could garble names silently.
    std::u32string ignored;
    std::size_t bad = 0;
    if (!platform::DecodeUtf8(bytes, ignored, bad)) {
      why = p.name + " (Zeile " + std::to_string(p.line) + "): kein gültiger UTF-8-Text" +
            (charset.empty() ? " und kein CHARSET angegeben" : "");
      return false;
    }
    utf8 = bytes;
    return true;
  }
  const bool latin1 = charset == "ISO-8859-1" || charset == "ISO8859-1" || charset == "LATIN1";
  const bool windows = charset == "WINDOWS-1252" || charset == "CP1252";
  if (!latin1 && !windows) {
    why = p.name + " (Zeile " + std::to_string(p.line) + "): unbekannter Zeichensatz " + charset;
    return false;
  }
  // In ISO-8859-1 the byte value is the code point. Windows-1252 differs only in 0x80 to 0x9F,
  // where the table is indexed by b - 0x80; an undefined entry rejects the value.
  for (unsigned char b : bytes) {
    char32_t c = b;
    if (windows && b >= 0x80 && b < 0xA0) {
      c = kWindows1252[b - 0x80];
      if (c == 0) {
        why = p.name + " (Zeile " + std::to_string(p.line) + "): Byte " + std::to_string(b) +
              " ist in Windows-1252 kein Zeichen";
        return false;
      }
    }
    platform::AppendUtf8(utf8, c);
  }
  return true;
}

// A value split into its components (at ';') and each component into its
// values (at ',', when `commas`), with escapes resolved. vCard 2.1 escapes
// only the semicolon.
std::vector<std::vector<std::string>> Components(std::string_view s, bool v21, bool semicolons,
                                                 bool commas) {
  // There is at least one component with one value from the start, so back().back() is valid and
  // an empty input gives one empty value.
  std::vector<std::vector<std::string>> parts(1, std::vector<std::string>(1));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      const char d = s[i + 1];
      // Outside 2.1, "a\,b;c" gives the components "a,b" and "c" when semicolons split. A
      // backslash before any other character stays in the text, and that character is then handled
      // as usual.
      if (d == ';' || (!v21 && (d == ',' || d == '\\'))) {
        parts.back().back() += d;
        ++i;
        continue;
      }
      if (!v21 && (d == 'n' || d == 'N')) {
        parts.back().back() += '\n';
        ++i;
        continue;
      }
    }
    if (c == ';' && semicolons) {
      parts.emplace_back(1);
    } else if (c == ',' && commas) {
      parts.back().emplace_back();
    } else {
      parts.back().back() += c;
    }
  }
  return parts;
}

// Empty values are skipped, so no separator is left dangling: "a", "", "b" with a blank gives "a
// b".
std::string Joined(const std::vector<std::string>& values, std::string_view sep) {
  std::string out;
  for (const std::string& v : values) {
    if (v.empty()) continue;
    if (!out.empty()) out += sep;
    out += v;
  }
  return out;
}

// A component that the vCard left out reads as empty, so callers need not check how many there
// are.
std::string Component(const std::vector<std::vector<std::string>>& parts, std::size_t i,
                      std::string_view sep = ", ") {
  return i < parts.size() ? Joined(parts[i], sep) : std::string();
}

// A line break inside a one-line field: the lines joined with ", ".
std::string OneLine(std::string text) {
  // Blanks before a break are dropped, and a break at the start or end adds no comma: "a " CR LF
  // "b" becomes "a, b". Tabs become blanks.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      while (!out.empty() && out.back() == ' ') out.pop_back();
      if (!out.empty() && i + 1 < text.size()) out += ", ";
      continue;
    }
    out += text[i] == '\t' ? ' ' : text[i];
  }
  return out;
}

// The remark lines of a note (UTF-8, lines ending in LF, CR LF or CR): each
// line in CP437, wrapped at blanks to 55 characters; false with the reason
// for a character the card file lacks. Lines are split before the
// conversion, as every CP437 byte (10 too, "◙") may stand in a remark.
bool NoteLines(const std::string& utf8, std::vector<std::string>& lines, std::string& why) {
  constexpr std::size_t kWidth = 55;
  lines.clear();
  // The condition allows start to equal the size, so that an empty note and the text after a final
  // break are handled as empty lines. The loop at the end removes such lines again.
  for (std::size_t start = 0; start <= utf8.size();) {
    std::size_t end = std::min(utf8.find_first_of("\r\n", start), utf8.size());
    std::string line;
    if (!CardTextFromUtf8(std::string_view(utf8).substr(start, end - start), "Notiz", line, why))
      return false;
    while (line.size() > kWidth) {
      // The search includes index 55, as a blank there still leaves 55 characters before it. A
      // line of 60 whose last blank in reach is at 52 becomes 52 and 7 characters. A word without
      // a usable blank is cut hard at 55.
      std::size_t cut = line.rfind(' ', kWidth);
      if (cut == std::string::npos || cut == 0) cut = kWidth;
      std::string head = line.substr(0, cut);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      lines.push_back(head);
      line.erase(0, cut);
      while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    }
    lines.push_back(line);
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return true;
}

// Properties read without a field of their own.
bool Silent(const std::string& name) {
  // These carry no card content, so they are left out without being reported as not taken.
  // ReadCard handles VERSION separately.
  static const std::set<std::string> kSilent = {"VERSION", "PRODID",    "UID",    "REV",
                                                "KIND",    "X-ABLABEL", "X-ABUID"};
  return kSilent.count(name) > 0;
}

// The preferred of several properties: PREF=n (4.0) or TYPE=pref, else the
// first.
const Property* Preferred(const std::vector<const Property*>& candidates) {
  const Property* best = nullptr;
  int bestRank = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Property& p = *candidates[i];
    // The lowest rank wins. Candidates without a preference start at 1000, above any PREF of up to
    // three digits, and rise with their position, so the first wins among them.
    int rank = 1000 + int(i);
    const std::string pref = p.Param("PREF");
    // Digits and length are checked before std::stoi, so it can neither throw nor overflow. Other
    // PREF values are ignored.
    if (!pref.empty() &&
        std::all_of(pref.begin(), pref.end(), [](char d) { return d >= '0' && d <= '9'; }) &&
        pref.size() < 4)
      rank = std::stoi(pref);
    else if (p.Types().count("PREF"))
      rank = 100;
    // The strict comparison keeps the earlier candidate when ranks are equal.
    if (!best || rank < bestRank) {
      best = &p;
      bestRank = rank;
    }
  }
  return best;
}

// Turns the properties of one vCard into one card. An object serves a single vCard: notTaken_ and
// the version flags build up during Read and are not reset.
class CardReader {
 public:
  CardReader(const std::vector<Property>& props, VCardFile& file) : props_(props), file_(file) {}

  void Read(ImportedCard& entry) {
    // What was left out is counted in the file only for cards that were read. As notTaken_ is a
    // set, a property counts once per card, however often it occurs.
    entry.ok = ReadCard(entry);
    if (!entry.ok) return;
    for (const std::string& name : notTaken_) ++file_.notTaken[name];
  }

 private:
  // Returns false so that a caller can store the reason and leave in one statement.
  bool Fail(ImportedCard& entry, std::string why) {
    entry.why = std::move(why);
    return false;
  }

  // The decoded value of a property (UTF-8, escapes kept).
  bool Text(const Property& p, std::string& utf8, ImportedCard& entry) {
    std::string why;
    if (!ValueAsUtf8(p, utf8, why)) return Fail(entry, why);
    return true;
  }

  // First sorts the properties by name, then builds the fields in UTF-8, and only then converts
  // and checks their lengths. The version must be settled before any value is split, as it decides
  // which escapes and separators apply. On failure the card may be partly filled, and entry.why
  // holds the reason.
  bool ReadCard(ImportedCard& entry) {
    // A vCard without VERSION is read as 3.0.
    std::string version = "3.0";
    std::vector<const Property*> n, fn, org, adr, voice, fax, note, code, mark;
    for (const Property& p : props_) {
      if (p.name == "VERSION") {
        version = p.value;
        while (!version.empty() && (version.back() == ' ' || version.back() == '\t'))
          version.pop_back();
      }
      // Base64 data is set aside before the name is looked at, so even a NOTE in this form is
      // reported instead of being read as text.
      if (p.Binary()) {
        notTaken_.insert(p.name);
        continue;
      }
      if (p.name == "N")
        n.push_back(&p);
      else if (p.name == "FN")
        fn.push_back(&p);
      else if (p.name == "ORG")
        org.push_back(&p);
      else if (p.name == "ADR")
        adr.push_back(&p);
      else if (p.name == "TEL")
        (p.Types().count("FAX") ? fax : voice).push_back(&p);
      else if (p.name == "NOTE")
        note.push_back(&p);
      else if (p.name == kCodeProperty)
        code.push_back(&p);
      else if (p.name == kMarkProperty)
        mark.push_back(&p);
      else if (p.name == "LABEL") {
        // A LABEL is the address as printed text. It is reported as lost only when no ADR, before
        // or after it, supplies the address.
        if (std::none_of(props_.begin(), props_.end(),
                         [](const Property& q) { return q.name == "ADR"; }))
          notTaken_.insert(p.name);
      } else if (!Silent(p.name)) {
        notTaken_.insert(p.name);
      }
    }
    if (version != "2.1" && version != "3.0" && version != "4.0")
      return Fail(entry, "vCard-Version " + version + " wird nicht unterstützt");
    v21_ = version == "2.1";
    v40_ = version == "4.0";
    // Only one property of each kind fits on a card. The others are reported under a name of their
    // own, to tell them from properties that were left out entirely.
    auto extra = [&](const std::vector<const Property*>& list, const std::string& name) {
      if (list.size() > 1) notTaken_.insert(name + " (weitere)");
    };
    extra(n, "N");
    extra(org, "ORG");
    extra(adr, "ADR");
    extra(voice, "TEL");
    extra(fax, "TEL;TYPE=fax");
    extra(note, "NOTE");

    std::string name, first, company, unit, addition, street, town, phone, faxNumber, remarks;
    std::string text;
    if (!n.empty()) {
      if (!Text(*n[0], text, entry)) return false;
      const auto c = Components(text, v21_, true, !v21_);
      // The components are family name, given name, further names, prefixes and suffixes.
      // "F;G;A;P;S" gives the name "F S" and the first name "P G A".
      name = Joined({Component(c, 0, " "), Component(c, 4, " ")}, " ");
      first = Joined({Component(c, 3, " "), Component(c, 1, " "), Component(c, 2, " ")}, " ");
    }
    if (!org.empty()) {
      if (!Text(*org[0], text, entry)) return false;
      // Commas do not split here, as they may belong to the company's name. The first component is
      // the company, the others are its units.
      const auto c = Components(text, v21_, true, false);
      company = Component(c, 0);
      std::vector<std::string> units;
      for (std::size_t i = 1; i < c.size(); ++i) units.push_back(Component(c, i));
      unit = Joined(units, ", ");
    }
    // The formatted name: the name of a vCard without N (allowed in 4.0),
    // else the last source of an access code.
    std::string formatted;
    if (!fn.empty()) {
      if (!Text(*fn[0], text, entry)) return false;
      formatted = OneLine(Component(Components(text, v21_, false, false), 0));
      // Where FN merely repeats the company, the card stays a company card without a person's
      // name.
      if (n.empty() && formatted != company) name = formatted;
    }
    // Preferred returns null for an empty list, and the address fields then stay empty. The
    // indices below follow the order in which VCardOf writes ADR.
    if (const Property* a = Preferred(adr)) {
      if (!Text(*a, text, entry)) return false;
      const auto c = Components(text, v21_, true, !v21_);
      addition = Component(c, 1);
      street = Component(c, 2);
      const std::string box = Component(c, 0);
      // The card has no field for a post office box, so the box takes the place of a missing
      // street. Next to a street it is reported as not taken.
      if (street.empty())
        street = box;
      else if (!box.empty())
        notTaken_.insert("ADR (Postfach)");
      town = JoinedTown(Component(c, 5), Component(c, 3));
      if (!Component(c, 4).empty() || !Component(c, 6).empty())
        notTaken_.insert("ADR (Region, Land)");
    }
    if (addition.empty())
      addition = unit;
    else if (!unit.empty())
      notTaken_.insert("ORG (Abteilung)");
    if (const Property* t = Preferred(voice)) {
      if (!Text(*t, text, entry)) return false;
      phone = Number(*t, text);
    }
    if (const Property* t = Preferred(fax)) {
      if (!Text(*t, text, entry)) return false;
      faxNumber = Number(*t, text);
    }
    if (!note.empty()) {
      if (!Text(*note[0], text, entry)) return false;
      remarks = Component(Components(text, v21_, false, false), 0);
    }

    // In the third branch one of the two is empty, so name + first is simply the one that exists.
    const std::string label = !name.empty() && !first.empty()   ? name + ", " + first
                              : !name.empty() || !first.empty() ? name + first
                              : !company.empty()                ? company
                                                                : formatted;
    // Done before the conversions below, so that their failures already name the card by its
    // content.
    if (!label.empty()) entry.where += " (»" + OneLine(label) + "«)";

    CardRecord& card = entry.card;
    address::ClearCard(card);
    // Pairs each text with its label for messages and its place in the card. The order matters:
    // the access code below reads entries 0, 1 and 2 as name, first name and company.
    struct Field {
      const char* label;
      std::string utf8;
      address::CardText<37>* target;
      std::string cp437{};
    } fields[] = {{"Name", name, &card.name},        {"Vorname", first, &card.firstName},
                  {"Firma", company, &card.company}, {"Zusatz", addition, &card.addition},
                  {"Straße", street, &card.street},  {"Ort", town, &card.town},
                  {"Telefon", phone, &card.phone},   {"Telefax", faxNumber, &card.fax}};
    for (Field& f : fields) {
      std::string why;
      if (!CardTextFromUtf8(OneLine(f.utf8), f.label, f.cp437, why)) return Fail(entry, why);
      // Measured after the conversion, where a character is one byte. In UTF-8 an "ß" would count
      // as two and reject names that fit.
      if (f.cp437.size() > 37)
        return Fail(entry, std::string(f.label) + " ist länger als 37 Zeichen");
      f.target->SetFullWidth(f.cp437);
    }
    {
      std::string why;
      std::vector<std::string> lines;
      if (!NoteLines(remarks, lines, why)) return Fail(entry, why);
      if (lines.size() > std::size_t(CardRecord::kRemarkLines))
        return Fail(entry, "die Notiz passt nicht in drei Zeilen zu 55 Zeichen");
      // Remark lines the note does not fill are set to empty text.
      for (std::size_t i = 0; i < card.remarks.size(); ++i)
        card.remarks[i].SetFullWidth(i < lines.size() ? lines[i] : "");
    }

    std::string accessCode;
    if (!code.empty()) {
      if (!Text(*code[0], text, entry)) return false;
      std::string why;
      if (!CardTextFromUtf8(Component(Components(text, v21_, false, false), 0), "Zugriffscode",
                            accessCode, why))
        return Fail(entry, why);
      if (accessCode.size() > std::size_t(address::kCardKeyLength))
        return Fail(entry, "Zugriffscode ist länger als 37 Zeichen");
    }
    // Reached without a code property, or with an empty one. The code is then built from the
    // converted fields, so it agrees with what stands on the card.
    if (accessCode.empty()) {
      const std::string& nm = fields[0].cp437;
      const std::string& fs = fields[1].cp437;
      const std::string& firm = fields[2].cp437;
      std::string fromFn, why;
      // FN is only the last resort, so a character missing from CP437 does not reject the card
      // here. It merely removes this source.
      if (!CardTextFromUtf8(formatted, "FN", fromFn, why)) fromFn.clear();
      accessCode = !nm.empty() && !fs.empty() ? nm + ", " + fs
                   : !nm.empty()              ? nm
                   : !fs.empty()              ? fs
                   : !firm.empty()            ? firm
                                              : fromFn;
      // A derived code is cut to the key length, whereas one given in the vCard is rejected when
      // too long. The loop removes blanks that the cut may leave at the end.
      accessCode.resize(std::min(accessCode.size(), std::size_t(address::kCardKeyLength)));
      while (!accessCode.empty() && accessCode.back() == ' ') accessCode.pop_back();
      if (accessCode.empty())
        return Fail(entry, "weder Name noch Firma: es lässt sich kein Zugriffscode bilden");
      // Tells the caller that this code was made up here and not given in the vCard.
      entry.codeDerived = true;
    }
    card.accessCode.Set(accessCode);
    if (!mark.empty()) {
      if (!Text(*mark[0], text, entry)) return false;
      // Any other value leaves the card unmarked, without an error.
      if (text == "*") card.mark.Set("*");
    }
    return true;
  }

  // A telephone number; of a tel: URI (vCard 4.0) the number, an extension
  // after a hyphen.
  std::string Number(const Property& p, const std::string& utf8) {
    std::string number = Component(Components(utf8, v21_, false, false), 0);
    // The value counts as a URI with VALUE=uri or in any 4.0 vCard, yet the prefix is still
    // checked, as 4.0 also allows plain text. "tel:1234;ext=56" gives "1234-56"; parameters other
    // than ext are dropped.
    const bool uri = Upper(p.Param("VALUE")) == "URI" || v40_;
    if (!uri || Upper(number.substr(0, 4)) != "TEL:") return number;
    number.erase(0, 4);
    std::string extension;
    const std::size_t semicolon = number.find(';');
    if (semicolon != std::string::npos) {
      for (const std::string& part : SplitOutsideQuotes(number.substr(semicolon + 1), ';'))
        if (Upper(part.substr(0, 4)) == "EXT=") extension = part.substr(4);
      number.erase(semicolon);
    }
    return extension.empty() ? number : number + "-" + extension;
  }

  // Refers to the caller's list, which must stay unchanged while the reader works: ReadCard keeps
  // pointers into it.
  const std::vector<Property>& props_;
  VCardFile& file_;
  std::set<std::string> notTaken_;
  bool v21_ = false;
  bool v40_ = false;
};

}  // namespace

// A property inside a vCard is only collected; the card is built when it ends. Lines outside a
// vCard are noted as stray, except blank ones.
VCardFile ReadVCards(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  VCardFile file;
  std::vector<Property> props;
  std::optional<ImportedCard> open;  // the vCard being read
  bool binary = false;               // the last property was base64 (2.1 runs on unfolded)
  // Closes the open vCard, which must exist. With an empty reason the properties are read,
  // otherwise the entry only records the reason. Either way `open` and `props` are emptied, so
  // nothing carries over into the next vCard.
  auto finish = [&](std::string why) {
    ImportedCard entry = std::move(*open);
    open.reset();
    if (why.empty()) {
      CardReader(props, file).Read(entry);
    } else {
      entry.why = std::move(why);
    }
    file.cards.push_back(std::move(entry));
    props.clear();
  };
  for (const Line& line : Unfold(text)) {
    if (line.text.find_first_not_of(" \t") == std::string::npos) {
      // A blank line ends base64 data, so a malformed line after it is reported again.
      binary = false;
      continue;
    }
    std::optional<Property> p = ParseLine(line.text, line.number);
    if (!p) {
      // Further lines of base64 data hold no colon and so do not parse. They are skipped, and
      // `binary` stays set for the next one.
      if (open && binary) continue;
      // Only the first malformed line is kept as the reason. Reading goes on to END, so the rest
      // of this vCard is not taken for stray lines.
      if (open && open->why.empty())
        open->why = "Zeile " + std::to_string(line.number) + " ist keine Eigenschaft (NAME:Wert)";
      if (!open) file.strayLines.push_back("Zeile " + std::to_string(line.number));
      continue;
    }
    binary = p->Binary();
    const std::string value = Upper(p->value);
    if (p->name == "BEGIN" && value == "VCARD") {
      // A second BEGIN closes the unfinished vCard with an error, so the new one can still be read
      // on its own.
      if (open) finish("END:VCARD fehlt");
      open = ImportedCard{};
      open->line = line.number;
      open->where = "vCard ab Zeile " + std::to_string(line.number);
    } else if (p->name == "END" && value == "VCARD" && open) {
      // Copied first, because finish moves the entry out of `open`.
      const std::string why = open->why;
      finish(why);
    } else if (open) {
      props.push_back(std::move(*p));
    } else {
      file.strayLines.push_back("Zeile " + std::to_string(line.number));
    }
  }
  // The text ended inside a vCard. An earlier reason takes precedence over the missing END.
  if (open) finish(open->why.empty() ? "END:VCARD fehlt" : open->why);
  return file;
}

}  // namespace kittwerk
