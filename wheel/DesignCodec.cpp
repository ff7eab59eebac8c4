/*
 * Turns a wheel's entries into JSON text and reads such text back. Writing checks the texts
 * against their limits first, then builds the whole document. Reading starts from a copy of the
 * default entries: the parser sends each event to a reader, which keeps a stack of the open
 * objects and lists and stores values of known keys as they pass. The caller's entries are
 * replaced only after the whole text was accepted and the format key was seen. Number boxes and
 * diameters travel as text and are not parsed here, with a full stop as the decimal separator.
 */
#include "wheel/DesignCodec.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include <vector>

#include "wheel/Formats.h"
#include "wheel/SettingsCodec.h"

namespace tarvex {
namespace {

using Json = nlohmann::json;

// The keys of the format.
constexpr const char* kFormatKey = "format";
constexpr const char* kVersionKey = "version";
constexpr const char* kWheelTypeKey = "wheelType";
constexpr const char* kTrackCountKey = "trackCount";
constexpr const char* kOuterKey = "outerDiameter";
constexpr const char* kInnerKey = "innerDiameter";
constexpr const char* kPixPerInKey = "pixelsPerInch";
constexpr const char* kDirectionKey = "direction";
constexpr const char* kNegativeKey = "negative";
constexpr const char* kRowsKey = "trackRows";
constexpr const char* kRowTextKey = "text";
constexpr const char* kRowNoCodeKey = "noCode";
constexpr const char* kClockwise = "CW";
constexpr const char* kCounterClockwise = "CCW";

// The number of UTF-16 code units of a UTF-8 text, as the window's boxes
// count characters; false for a text that is not valid UTF-8 (overlong
// forms, surrogates and values beyond U+10FFFF included).
bool Utf16Length(std::string_view s, size_t& units) {
  units = 0;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    // The lead byte decides the length. 80 to BF cannot start a character, C0 and C1 could only
    // start overlong forms, and F5 upwards would pass U+10FFFF, so all of these reach the final
    // else.
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the character's last byte, so a text cut off inside a character is
    // refused before the loop reads past its end.
    if (extra > 0 && i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Two-byte overlong forms are already excluded by the C2 lower bound, so only the longer forms
    // need a look at the finished value. Example: E0 80 80 gives cp 0, below 0x800, and is
    // refused.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    // Values from U+10000 up take a surrogate pair. F0 9F 98 80 gives U+1F600 and counts 2, while
    // C3 A9 gives U+00E9 and counts 1.
    units += cp >= 0x10000 ? 2 : 1;
    i += extra + 1;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

// A short printable text is quoted in a report; anything else is not shown.
std::string Shown(std::string_view text) {
  // Counted in bytes; the loop below then admits ASCII from space to tilde only, so control
  // characters and line breaks stay out of the message.
  if (text.size() > 32) return "another text";
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return "another text";
  return Quoted(text);
}

// Checks one text against its limit; the report names it by `label`.
bool CheckText(const std::string& label, std::string_view text, size_t limit, std::string& error) {
  size_t units = 0;
  if (!Utf16Length(text, units)) {
    error = label + ": the text is not valid UTF-8";
    return false;
  }
  // The limit itself is still allowed.
  if (units > limit) {
    error = label + ": the text is longer than " + std::to_string(limit) + " characters";
    return false;
  }
  return true;
}

// Works on its own copy and replaces each occurrence of the separator: with a comma, "1,5" becomes
// "1.5".
std::string WithFullStop(std::string text, char sep) {
  if (sep != '.')
    for (char& c : text)
      if (c == sep) c = '.';
  return text;
}

// What a value read from the file is, as a report names it.
enum class Found { Null, Boolean, Number, Text, Object, List, Binary };

const char* FoundName(Found f) {
  switch (f) {
    case Found::Null: return "null";
    case Found::Boolean: return "true or false";
    case Found::Number: return "a number";
    case Found::Text: return "a text";
    case Found::Object: return "an object";
    case Found::List: return "a list";
    case Found::Binary: return "binary data";
  }
  return "a value";
}

// Reads a design as the parser walks the text, keeping nothing but the
// entries: values of unknown keys are skipped, however large, and the first
// wrong value, too deep a nesting or a syntax error ends the walk.
class DesignReader final : public nlohmann::json_sax<Json> {
 public:
  // Keeps a reference, so the entries must outlive the reader; they are changed during the walk
  // and may be half filled when it fails.
  explicit DesignReader(EntryInput& entries) : e_(entries) {}
  int64_t Version = 0;  // as the text gives it, 0 before its key

  bool null() override { return Value(Found::Null); }
  bool boolean(bool value) override {
    // The handlers store the value first, because Value goes straight on to the code that reads
    // it.
    boolean_ = value;
    return Value(Found::Boolean);
  }
  bool number_integer(number_integer_t value) override {
    whole_ = value >= 1;
    number_ = value;
    return Value(Found::Number);
  }
  bool number_unsigned(number_unsigned_t value) override {
    whole_ = value >= 1;
    // Non-negative integers arrive here rather than in number_integer. One too large for int64_t
    // is held at INT64_MAX, so it still compares as a newer version instead of turning negative.
    number_ = value > static_cast<number_unsigned_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    return Value(Found::Number);
  }
  bool number_float(number_float_t, const string_t&) override {
    // A number written as 1.0 is therefore no whole number and is refused as a version.
    whole_ = false;
    return Value(Found::Number);
  }
  bool string(string_t& value) override {
    // Points at the parser's own string, which is good for the duration of this event only.
    text_ = &value;
    return Value(Found::Text);
  }
  bool binary(binary_t&) override { return Value(Found::Binary); }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool start_object(std::size_t) override { return Open(Found::Object); }
  bool start_array(std::size_t) override { return Open(Found::List); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    std::string what = ex.what();
    // rfind from position 0 tests the start alone; the erase takes the bracketed id and the space
    // after it.
    if (const size_t end = what.find("] "); what.rfind("[json.", 0) == 0 && end != std::string::npos)
      what.erase(0, end + 2);
    return Fail("not valid JSON: " + what);
  }

  // After a walk that ended well: the one key a design cannot do without.
  bool Finish() {
    // Checked after the walk, since the key may stand anywhere in the object.
    if (!formatSeen_) return Fail("the key \"format\" is missing: this is not a Tarvex design");
    return true;
  }

  std::string Error;

 private:
  // What each open object or list is: the design itself, the trackRows list, one row in it, or
  // something whose contents are ignored. An empty stack means the outermost value has not begun
  // or has ended.
  enum class Frame { Root, Rows, Row, Skip };

  // Returns false so that a handler can pass it straight to the parser, which stops on it.
  bool Fail(std::string message) {
    Error = std::move(message);
    return false;
  }
  std::string RowLabel() const { return "track row " + std::to_string(row_); }
  std::string KeyLabel() const {
    return (frames_.back() == Frame::Row ? RowLabel() + ", key " : std::string("key ")) + Quoted(key_);
  }
  bool WrongType(const char* expected, Found found) {
    return Fail(KeyLabel() + ": expected " + expected + ", found " + FoundName(found));
  }

  // The expected kind of value of a known key in the current object, or
  // nullptr for a key the format does not know.
  const char* Expected() const {
    // Keys count only at their own level: "text" directly in the design is unknown and skipped, as
    // is "direction" inside a row.
    if (frames_.back() == Frame::Row) {
      if (key_ == kRowTextKey) return "a text";
      if (key_ == kRowNoCodeKey) return "true or false";
      return nullptr;
    }
    if (key_ == kFormatKey) return "the text \"tarvex-design\"";
    if (key_ == kVersionKey) return "a whole number of 1 or more";
    if (key_ == kWheelTypeKey) return "one of the texts UNC IDX TWO TWI GRA BIN CUS, or \"\"";
    if (key_ == kTrackCountKey || key_ == kOuterKey || key_ == kInnerKey || key_ == kPixPerInKey)
      return "a text";
    if (key_ == kDirectionKey) return "the text \"CW\" or \"CCW\"";
    if (key_ == kNegativeKey) return "true or false";
    if (key_ == kRowsKey) return "a list of track rows";
    return nullptr;
  }

  bool Open(Found kind) {
    // Skipped values take frames too, so the limit also covers nesting under unknown keys.
    if (frames_.size() >= static_cast<size_t>(kMaxDesignNesting))
      return Fail("the file nests lists and objects more than " + std::to_string(kMaxDesignNesting) +
                  " deep");
    if (frames_.empty()) {
      if (kind != Found::Object) return Fail("the file holds a list, not a design (an object)");
      frames_.push_back(Frame::Root);
      return true;
    }
    switch (frames_.back()) {
      case Frame::Skip:
        break;
      case Frame::Rows:
        // Counted before the checks, so that a message names the offending element; the first is
        // row 1.
        ++row_;
        if (kind != Found::Object)
          return Fail(RowLabel() + ": expected an object with \"text\" and \"noCode\", found a list");
        // This bound also keeps row_ a valid index for RowText and NoCode in RowValue.
        if (row_ > kMaxTracks) return Fail("key \"trackRows\": more than 8 track rows");
        frames_.push_back(Frame::Row);
        return true;
      case Frame::Root:
        if (kind == Found::List && key_ == kRowsKey) {
          // A repeated key replaces what the earlier one gave.
          e_.RowText = {};
          e_.NoCode = {};
          row_ = 0;
          frames_.push_back(Frame::Rows);
          return true;
        }
        [[fallthrough]];
      case Frame::Row:
        // A known key that gets here has the wrong kind of value, such as trackRows holding an
        // object. An unknown key gives nullptr and its value is skipped.
        if (const char* expected = Expected()) return WrongType(expected, kind);
        break;
    }
    frames_.push_back(Frame::Skip);
    return true;
  }

  bool Close() {
    // Each Open that succeeds pushes exactly one frame, so every end event has one to remove.
    frames_.pop_back();
    return true;
  }

  bool Value(Found found) {
    if (frames_.empty()) return Fail(std::string("the file holds ") + FoundName(found) + ", not a design (an object)");
    switch (frames_.back()) {
      case Frame::Skip:
        return true;
      case Frame::Rows:
        ++row_;
        return Fail(RowLabel() + ": expected an object with \"text\" and \"noCode\", found " +
                    FoundName(found));
      case Frame::Root:
        return RootValue(found);
      case Frame::Row:
        return RowValue(found);
    }
    return true;
  }

  bool TextEntry(Found found, std::string& into, size_t limit) {
    if (found != Found::Text) return WrongType(Expected(), found);
    // The check comes before the move: a refused text leaves the entry as it was, and CheckText
    // has already put its message in Error.
    if (!CheckText(KeyLabel(), *text_, limit, Error)) return false;
    into = std::move(*text_);
    return true;
  }

  bool RootValue(Found found) {
    const char* expected = Expected();
    if (!expected) return true;  // a key of a later version
    if (key_ == kTrackCountKey) return TextEntry(found, e_.NumTracksText, kMaxDesignBoxChars);
    if (key_ == kOuterKey) return TextEntry(found, e_.ODText, kMaxDesignBoxChars);
    if (key_ == kInnerKey) return TextEntry(found, e_.IDText, kMaxDesignBoxChars);
    if (key_ == kPixPerInKey) return TextEntry(found, e_.PixInText, kMaxDesignBoxChars);
    if (key_ == kNegativeKey) {
      if (found != Found::Boolean) return WrongType(expected, found);
      e_.NegImage = boolean_;
      return true;
    }
    if (key_ == kVersionKey) {
      if (found != Found::Number || !whole_) return WrongType(expected, found);
      Version = number_;
      return true;  // a later version opens as far as this one understands it
    }
    // Must come before text_ is used: for another kind of value the pointer is null or left from
    // an earlier event.
    if (found != Found::Text) return WrongType(expected, found);
    const std::string& text = *text_;
    if (key_ == kFormatKey) {
      if (text != kDesignFormat) return Fail(KeyLabel() + ": expected " + expected + ", found " + Shown(text));
      formatSeen_ = true;
      return true;
    }
    if (key_ == kWheelTypeKey) {
      // An empty text skips the lookup and keeps -1, no type chosen. Codes match in either case,
      // unlike the direction below.
      int32_t type = -1;
      if (!text.empty() && !WheelTypeFromCode(text, type))
        return Fail(KeyLabel() + ": expected " + expected + ", found " + Shown(text));
      e_.WheelType = type;
      return true;
    }
    if (key_ == kDirectionKey) {
      if (text != kClockwise && text != kCounterClockwise)
        return Fail(KeyLabel() + ": expected " + expected + ", found " + Shown(text));
      e_.Direction = text == kCounterClockwise ? 1 : 0;
      return true;
    }
    return WrongType(expected, found);  // trackRows with a plain value
  }

  bool RowValue(Found found) {
    if (key_ == kRowTextKey) return TextEntry(found, e_.RowText[row_], kMaxDesignRowChars);
    if (key_ == kRowNoCodeKey) {
      if (found != Found::Boolean) return WrongType(Expected(), found);
      e_.NoCode[row_] = boolean_;
    }
    // Unknown keys of a row end here and are ignored.
    return true;
  }

  EntryInput& e_;
  // Innermost last.
  std::vector<Frame> frames_;
  std::string key_;
  int32_t row_ = 0;  // the track row being read, 1..8
  bool formatSeen_ = false;
  bool boolean_ = false;
  // Whether the last number was an integer of at least 1; number_ is meaningful only then.
  bool whole_ = false;
  int64_t number_ = 0;
  string_t* text_ = nullptr;
};

}  // namespace

// Lower-case ASCII letters in the code are raised before comparing. `type` is left alone when
// nothing matches.
bool WheelTypeFromCode(std::string_view code, int32_t& type) {
  if (code.size() != 3) return false;
  for (int32_t t = 0; t < kWheelTypeCount; ++t) {
    bool same = true;
    for (size_t k = 0; k < 3; ++k) {
      char c = code[k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = same && c == kWheelTypeCodes[t][k];
    }
    if (same) {
      type = t;
      return true;
    }
  }
  return false;
}

// Also the base for DecodeDesign, so a key absent from the file keeps the value given here.
EntryInput DefaultDesignEntries() {
  const Settings defaults;
  EntryInput e;
  e.WheelType = defaults.WheelType;
  e.NumTracksText = std::to_string(defaults.NumTracks);
  e.ODText = FormatDiameter(defaults.OuterDia, '.');
  e.IDText = FormatDiameter(defaults.InnerDia, '.');
  e.PixInText = std::to_string(defaults.PixPerIn);
  e.Direction = defaults.Direction;
  e.NegImage = defaults.NegImage;
  e.DecimalSep = '.';
  return e;
}

bool EncodeDesign(const EntryInput& entries, std::string& json, std::string& error) {
  // These copies must live as long as `boxes`, which holds pointers to them.
  const std::string od = WithFullStop(entries.ODText, entries.DecimalSep);
  const std::string id = WithFullStop(entries.IDText, entries.DecimalSep);
  const std::pair<const char*, const std::string*> boxes[] = {
      {kTrackCountKey, &entries.NumTracksText}, {kOuterKey, &od}, {kInnerKey, &id},
      {kPixPerInKey, &entries.PixInText}};
  // All texts are checked before anything is built: dump throws on invalid UTF-8, and a failure
  // here leaves `json` untouched.
  for (const auto& [key, text] : boxes)
    if (!CheckText("key " + Quoted(key), *text, kMaxDesignBoxChars, error)) return false;
  for (int i = 1; i <= kMaxTracks; ++i)
    if (!CheckText("track row " + std::to_string(i), entries.RowText[i], kMaxDesignRowChars, error))
      return false;

  // The ordered type writes keys in the order of insertion; the plain one would sort them.
  nlohmann::ordered_json j;
  j[kFormatKey] = kDesignFormat;
  j[kVersionKey] = kDesignVersion;
  // A type outside the table, such as -1, is written as an empty text, which reads back as -1.
  const bool typed = entries.WheelType >= 0 && entries.WheelType < kWheelTypeCount;
  j[kWheelTypeKey] = typed ? kWheelTypeCodes[entries.WheelType] : "";
  for (const auto& [key, text] : boxes) j[key] = *text;
  j[kDirectionKey] = entries.Direction == 1 ? kCounterClockwise : kClockwise;
  j[kNegativeKey] = entries.NegImage;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  // All rows are written, whatever the track count says, so texts in rows beyond it survive a
  // round trip.
  for (int i = 1; i <= kMaxTracks; ++i)
    rows.push_back({{kRowTextKey, entries.RowText[i]}, {kRowNoCodeKey, bool(entries.NoCode[i])}});
  j[kRowsKey] = std::move(rows);
  json = j.dump(2) + "\n";
  return true;
}

bool DecodeDesign(std::string_view json, EntryInput& entries, std::string& error, std::string* note) {
  // Filled in place of the caller's entries, so a failed read changes nothing there.
  EntryInput read = DefaultDesignEntries();
  DesignReader reader(read);
  // Finish runs only after a complete walk, so its message cannot replace an earlier one.
  const bool ok = Json::sax_parse(json.begin(), json.end(), &reader) && reader.Finish();
  // Worked out before the result is looked at, because a failure may stem from a newer format. It
  // needs the version key to have been read before the walk stopped.
  const std::string newer =
      reader.Version > kDesignVersion
          ? "the design is from a newer version of the program (design version " +
                std::to_string(reader.Version) + ", this one reads version " +
                std::to_string(kDesignVersion) + ")"
          : std::string();
  if (!ok) {
    error = reader.Error.empty() ? "not valid JSON" : reader.Error;
    if (!newer.empty()) error += "; " + newer;
    return false;
  }
  // Cleared when the version is not newer, so no old note remains.
  if (note) *note = newer.empty() ? newer : newer + " and was read as far as this version understands it";
  entries = std::move(read);
  return true;
}

}  // namespace tarvex
