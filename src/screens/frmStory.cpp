#include "screens/frmStory.h"

namespace screens {

FrmStory::FrmStory(ui::Program& program) : Screen(program, layout()) {
  on("picBasla").Click = [this](int16_t) { picBasla_Click(); };
  on("picDur").Click = [this](int16_t) { picDur_Click(); };
  on("mmcStory").Done = [this] { mmcStory_Done(); };
}

void FrmStory::Load() {
  duraklatildi = false;
  durdurResmi_ = control("picDur").picture();
  swfDC().LoadMovie(0, program().path("\\dc.swf"));
  mmcStory().setDeviceType("MPEGVideo");
}

const char* FrmStory::konusan() const { return adim % 2 == 1 ? "\\dc_d_k.swf" : "\\dc_c_k.swf"; }

void FrmStory::picBasla_Click() {
  adim = 1;
  duraklatildi = false;
  control("picDur").setPicture(durdurResmi_);
  swfDC().LoadMovie(0, program().path("\\dc_d_k.swf"));
  mmcStory().setCommand("close");
  mmcStory().setFileName(program().path("\\dede1.mp3"));
  mmcStory().setCommand("Open");
  mmcStory().setCommand("play");
  control("picBasla").setPicture(control("picTekrar").picture());
}

void FrmStory::mmcStory_Done() {
  // The clip of step `adim` has ended: the next speaker takes over, with the movie first and then the sound.
  struct Step {
    const char* movie;
    const char* clip;
  };
  static const Step next[] = {{nullptr, nullptr},
                              {"\\dc_c_k.swf", "\\cocuk1.mp3"},
                              {"\\dc_d_k.swf", "\\dede2.mp3"},
                              {"\\dc_c_k.swf", "\\cocuk2.mp3"},
                              {"\\dc.swf", nullptr}};
  if (adim < 1 || adim > 4 || duraklatildi) return;  // a held clip does not end
  const Step& step = next[adim];
  adim = adim == 4 ? 0 : uint8_t(adim + 1);
  swfDC().LoadMovie(0, program().path(step.movie));
  mmcStory().setCommand("Close");
  if (!step.clip) return;
  mmcStory().setFileName(program().path(step.clip));
  mmcStory().setCommand("Open");
  mmcStory().setCommand("play");
}

// Pause and go on: while the clip is held the room's still movie shows (nobody talks), and "play" goes on from
// where the clip stopped, with its speaker talking again. With no story being told there is nothing to hold or go
// on with: the word "pause" goes to the idle player, which does nothing with it, and the button reads "Devam et".
void FrmStory::picDur_Click() {
  if (adim < 1 || adim > 4) {
    mmcStory().setCommand("pause");
    control("picDur").setPicture(control("picDevam").picture());
    return;
  }
  duraklatildi = !duraklatildi;
  if (duraklatildi) {
    mmcStory().setCommand("pause");
    swfDC().LoadMovie(0, program().path("\\dc.swf"));
    control("picDur").setPicture(control("picDevam").picture());
  } else {
    swfDC().LoadMovie(0, program().path(konusan()));
    mmcStory().setCommand("play");
    control("picDur").setPicture(durdurResmi_);
  }
}

void FrmStory::Form_Unload() { program().screen("frmMain").Show(); }

void FrmStory::describeVariables(std::vector<std::pair<QString, QString>>& out) const {
  out.emplace_back("adim", QString::number(adim));
  out.emplace_back("duraklatildi", duraklatildi ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace screens
