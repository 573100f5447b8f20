// The score screen as it loads, before its Load event runs fills in the table.
// Positions and sizes are twips (15 to the pixel); controls are listed in stored order, front to back within
// their layer.

#include "scores/frmSkorlar.h"

namespace scores {
namespace {

using ui::Kind;
using ui::ScreenDef;

const QString kArial = QStringLiteral("Arial");

ScreenDef build() {
  ScreenDef s{"frmSkorlar", "Tarvelo - En İyi Skorlar", "scores/board", false, {}};
  // Row 1 sits at 2160 and each further row 360 twips (24 pixels) lower, so row 10 is at 2160 +
  // 360 * 9 = 5400; labels 270 high leave 90 between rows.
  auto row = [](int i) { return 2160 + 360 * (i - 1); };
  // Appends ten labels that share one name and are told apart by index, so the order of the calls
  // below is part of the stored order.
  auto column = [&](const QString& name, int left, int width, const QString& caption) {
    // Counts down because the list runs front to back: index 10 is stored first, index 1 last.
    for (int i = 10; i >= 1; --i) {
      s.controls.push_back({.kind = Kind::Label,
                            .name = name,
                            .index = i,
                            .left = left,
                            .top = row(i),
                            .width = width,
                            .height = 270,
                            .autoSize = true,
                            .caption = caption,
                            .font = kArial,
                            .fontPoints = 12});
    }
  };
  column("lblSayi", 5880, 675, "55555");
  column("lblAd", 2760, 1215, "Oyuncu Adı");
  column("lblSira", 1800, 615, "Sıra 1");
  // Both headings share their column's left edge and end at 1680 + 330 = 2010, 150 twips above row
  // 1.
  s.controls.push_back({.kind = Kind::Label,
                        .name = "lblSkor",
                        .left = 5880,
                        .top = 1680,
                        .width = 660,
                        .height = 330,
                        .autoSize = true,
                        .caption = "Skor:",
                        .font = kArial,
                        .fontPoints = 14.25});
  s.controls.push_back({.kind = Kind::Label,
                        .name = "lblAdi",
                        .left = 2760,
                        .top = 1680,
                        .width = 525,
                        .height = 330,
                        .autoSize = true,
                        .caption = "Adı:",
                        .font = kArial,
                        .fontPoints = 14.25});
  return s;
}

}  // namespace

const ui::ScreenDef& FrmSkorlar::layout() {
  // Built on the first call only; later calls return the same object, so the reference stays valid
  // until program exit.
  static const ui::ScreenDef layout = build();
  return layout;
}

}  // namespace scores
