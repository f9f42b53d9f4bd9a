/*
 * Wraps one libvterm instance and turns its state into plain values. Feed pushes bytes into the
 * parser, which calls the static callbacks during that same call; they store terminal modes, bells
 * and query answers in the object passed as user pointer. Cells are not copied: At asks libvterm
 * each time, and Text, Row, Dump and Contains are all built on it. Positions are 1-based outside
 * and 0-based in libvterm.
 */
#include "vterm_screen.h"

#include "platform/cp437.h"

#include <vterm.h>

namespace e2e {

namespace {

int ColourIndex(const VTermColor& c, bool foreground) {
  // The default check comes first, because a default colour also carries an indexed or RGB value
  // that would hide it.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  // The offset keeps RGB colours apart from -1 and the palette indexes 0 to 255: red 0, green 0,
  // blue 1 gives 1001.
  return 1000 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);  // never expected
}

}  // namespace

std::string Utf8(char32_t c) {
  std::string out;
  platform::AppendUtf8(out, c);
  return out;
}

VtScreen::VtScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VtScreen::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, so it must outlive every screen; being static, it is
  // shared, and the user pointer tells the objects apart.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks cb{};
    cb.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      return OnTermProp(int(prop), val, user);
    };
    cb.bell = &VtScreen::OnBell;
    return cb;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without this the screen layer has no second buffer and refuses the switch to the alternate
  // screen.
  vterm_screen_enable_altscreen(screen_, 1);
  // Reset comes after the callbacks are set, so the properties it reports reach this object.
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
  // This frees the screen layer too; screen_ is not owned separately.
  vterm_free(vt_);
}

int VtScreen::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<VtScreen*>(user);
  const auto* v = static_cast<const VTermValue*>(value);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible_ = v->boolean;
      break;
    case VTERM_PROP_CURSORSHAPE:
      self->cursorShape_ = v->number;
      break;
    case VTERM_PROP_ALTSCREEN:
      self->altScreen_ = v->boolean;
      break;
    case VTERM_PROP_MOUSE:
      self->mouseMode_ = v->number;
      break;
    default:
      break;
  }
  // Returning 0 would tell libvterm that the change was refused.
  return 1;
}

int VtScreen::OnBell(void* user) {
  ++static_cast<VtScreen*>(user)->bells_;
  return 1;
}

void VtScreen::OnOutput(const char* s, std::size_t len, void* user) {
  // Appended, since several answers may arrive before TakeReplies collects them.
  static_cast<VtScreen*>(user)->replies_.append(s, len);
}

void VtScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

ShownCell VtScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  ShownCell out;
  VTermPos pos{row - 1, column - 1};
  // Outside the screen the result is a blank in default colours.
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return out;
  // A cell never written holds 0 and reads as a blank; of a character with combining marks, only
  // the base is kept.
  out.ch = cell.chars[0] ? char32_t(cell.chars[0]) : U' ';
  out.fg = ColourIndex(cell.fg, true);
  out.bg = ColourIndex(cell.bg, false);
  out.bold = cell.attrs.bold;
  out.reverse = cell.attrs.reverse;
  out.underline = cell.attrs.underline != 0;
  return out;
}

std::string VtScreen::Text(int column, int row, int n) const {
  std::string s;
  // Clipped at the right edge: on 80 columns, column 78 with n = 8 gives three cells.
  for (int c = column; c < column + n && c <= columns_; ++c) s += Utf8(At(c, row).ch);
  return s;
}

std::string VtScreen::Row(int row) const {
  std::string s = Text(1, row, columns_);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string VtScreen::Dump() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) s += Row(r) + "\n";
  return s;
}

bool VtScreen::Contains(std::string_view utf8) const {
  // Rows are searched one by one, so text that wraps onto the next row is not found.
  for (int r = 1; r <= rows_; ++r)
    if (Row(r).find(utf8) != std::string::npos) return true;
  return false;
}

int VtScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int VtScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string VtScreen::TakeReplies() {
  std::string r;
  // The swap empties the store, so no answer is handed out twice.
  r.swap(replies_);
  return r;
}

}  // namespace e2e
