// The vCard reader under any bytes: no crash and no hang, every vCard it
// begins is either a card or skipped with a reason, and a card it reads
// comes back the same when written as a vCard and read again (the round
// trip of kittwerk export --vcard and import). What it writes is CR LF
// lines of at most 75 bytes, valid UTF-8.
#include "vcard.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace {

[[noreturn]] void Fault(const std::string& what, const std::string& vcard) {
  std::fprintf(stderr, "vcard: %s\n%s\n", what.c_str(), vcard.c_str());
  std::abort();
}

void CheckWritten(const std::string& vcard) {
  std::u32string chars;
  std::size_t bad = 0;
  if (!platform::DecodeUtf8(vcard, chars, bad)) Fault("written vCard is not UTF-8", vcard);
  for (std::size_t i = 0; i < vcard.size();) {
    const std::size_t end = vcard.find("\r\n", i);
    if (end == std::string::npos) Fault("a written line without CR LF", vcard);
    if (end - i > 75) Fault("a written line over 75 bytes", vcard);
    if (vcard.find_first_of("\r\n", i) != end) Fault("a bare CR or LF inside a line", vcard);
    i = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kittwerk::LooksLikeVCard(text);
  const kittwerk::VCardFile file = kittwerk::ReadVCards(text);
  for (const kittwerk::ImportedCard& c : file.cards) {
    if (!c.ok) {
      if (c.why.empty()) Fault("a vCard skipped without a reason", c.where);
      continue;
    }
    const std::string vcard = kittwerk::VCardOf(c.card);
    CheckWritten(vcard);
    if (!kittwerk::LooksLikeVCard(vcard)) Fault("a written vCard is not told as one", vcard);
    const kittwerk::VCardFile again = kittwerk::ReadVCards(vcard);
    if (again.cards.size() != 1 || !again.cards[0].ok)
      Fault("a written vCard is not read back: " +
                (again.cards.empty() ? std::string("none") : again.cards[0].why),
            vcard);
    if (again.cards[0].card.Encode() != c.card.Encode())
      Fault("a card changed on its way through a vCard", vcard);
  }
  return 0;
}
