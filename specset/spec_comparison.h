#pragma once
// Two spec sets compared slot by slot and field by field, with every field named as the editor's form
// labels it and every value shown as the form shows it: what `vordanectl diff` prints and what the
// program lists before models are replaced. "The same" means the same bytes: besides what the form
// shows, the bytes that the device image carries and the form does not (the name's bytes after its
// NUL, `reserved`, the step slots past the step count) are compared, and named as such.
//
// Slots: slot i is compared field by field when both sets use it (i below both model counts); a slot
// that only one set uses is "only in A" or "only in B". A set read from the device has all 20 slots in
// use. Within a model:
//   - a step slot that both use is compared field by field;
//   - a step slot that only one uses is one difference, "ステップ", the step's values against "なし";
//   - a step slot that neither uses is compared field by field as hidden bytes ("未使用のステップ枠").
// Each field's values are shown as text, UTF-8, with control characters as they are (DifferenceLine
// shows them as \xNN):
//   名称, コメント   the text in double quotes ("" when empty), from its Shift_JIS bytes
//   名称の NUL 以降のバイト   the bytes after the name's first NUL in hex ("7A 00 71"), "なし" when the
//                   name fills its 16 bytes; bytes that are all zero on both sides are no difference
//   梱包数, ステップ数, 予備 (reserved), 遅延時間(ms), 電源番号   the number
//   検査方法        the method's text ("AUTO ON"), or its code when it has none ("-1", "6")
//   電流下限/上限   FormatFloatExact with one decimal ("22.0", "2.85"); 電圧下限/上限 with two ("3.50")
//   SW入力 IN3, 電源出力 OUT0, LED制御出力 OUT8A   the flag byte ("0", "1", or what else it holds)
// Where two different values would show as the same text (two byte strings that read as the same text,
// NaNs with other payloads), each also shows its bytes: "\"纊\" (ED 40)" against "\"纊\" (FA 5C)",
// "nan (0x7FC00001)".

#include <string>
#include <vector>

#include "specset/spec_set.h"

namespace vordane {

struct FieldDifference {
  int step = -1;        // the step slot from 0 (the editor's "step 1" is 0); -1 for a field of the model
  bool hidden = false;  // bytes the form does not show: name bytes after the NUL, reserved, unused slots
  std::string field;    // "名称", "電流上限", "SW入力 IN3", "名称の NUL 以降のバイト", "機種", ...
  std::string before;   // the value in A, as above
  std::string after;    // the value in B
};

struct ModelComparison {
  enum class Kind { Same, OnlyInA, OnlyInB, Different };
  int slot = 0;  // the model slot from 0 ("#01" is 0)
  Kind kind = Kind::Same;
  std::string name;  // the model's name as text (B's where B uses the slot, else A's), unquoted
  // Empty when Same; for OnlyInA and OnlyInB the one difference "機種", "あり" against "なし"; else
  // the fields that differ, model fields first, then the step slots in order.
  std::vector<FieldDifference> fields;
};

struct SpecComparison {
  std::vector<ModelComparison> models;  // slots 0 .. max(model count of A, of B) - 1, in order

  bool Same() const;
  int ModelsChanged() const;  // slots that are not Same
  int ItemsChanged() const;   // the differences of every slot, hidden ones included
};

struct CompareOptions {
  // False when one side is the device, which holds no comments.
  bool comments = true;
};

// Model and step counts outside 0..20 are held to that range for the slots they cover; the counts
// themselves are compared as they are.
SpecComparison CompareSpecSets(const SpecSet& a, const SpecSet& b, const CompareOptions& options = {});

// One difference as one line of text, control characters as \xNN:
//   "#02 パイロット灯 緑  梱包数 100 → 120"
//   "#02 パイロット灯 緑  step 3  電流上限 22.0 → 25.0"
//   "#02 パイロット灯 緑  未使用のステップ枠 step 7  遅延時間(ms) 0 → 500"
//   "#06 LED-F  機種 あり → なし"
std::string DifferenceLine(const ModelComparison& slot, const FieldDifference& difference);
// Every difference's line, in slot order.
std::vector<std::string> DifferenceLines(const SpecComparison& comparison);
// "3 機種 7 項目が変わります", or "変更はありません" when the sets are the same.
std::string ChangeCountText(const SpecComparison& comparison);

}  // namespace vordane
