// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PreferencesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "platform/Application.h"

// Keeps the four numeric preferences in range and lets the reader edit them, with four switches,
// in a modal dialog. EditPreferences fills the controls from prefs, runs the dialog and writes
// back only after OK, so a cancelled or headless call returns false with prefs untouched. Clamp
// and the spin boxes hold the same ranges and must be changed together: a wider range in the
// dialog alone would accept values that Clamp later cuts.
void ReaderPreferences::Clamp() {
    MusicVolume = std::clamp(MusicVolume, 0, 100);
    EffectVolume = std::clamp(EffectVolume, 0, 100);
    AutoPauseBaseMs = std::clamp(AutoPauseBaseMs, 0, 60000);
    AutoPausePerCharacterMs = std::clamp(AutoPausePerCharacterMs, 0, 1000);
}

bool EditPreferences(ReaderPreferences& prefs) {
    // A headless run has no one to answer it: it is said and left as it was.
    if (!Application || Application->Headless()) {
        std::fputs("kador: 環境設定\n", stderr);
        return false;
    }
    // The dialog is on the stack and, through its layouts, comes to own the controls made below
    // without a parent, so they are deleted when the function returns.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("環境設定"));
    auto* form = new QFormLayout;
    auto spin = [&](int low, int high, int step, int value, const char* suffix) {
        auto* box = new QSpinBox;
        box->setRange(low, high);
        box->setSingleStep(step);
        // The range has to be set first: a new QSpinBox goes from 0 to 99 and would cut a value of
        // 1000 to 99.
        box->setValue(value);
        box->setSuffix(QString::fromUtf8(suffix));
        return box;
    };
    QSpinBox* music = spin(0, 100, 5, prefs.MusicVolume, " %");
    QSpinBox* effects = spin(0, 100, 5, prefs.EffectVolume, " %");
    QSpinBox* base = spin(0, 60000, 100, prefs.AutoPauseBaseMs, " ms");
    QSpinBox* each = spin(0, 1000, 10, prefs.AutoPausePerCharacterMs, " ms");
    form->addRow(QStringLiteral("音楽の音量(&M)"), music);
    form->addRow(QStringLiteral("効果音の音量(&E)"), effects);
    form->addRow(QStringLiteral("オートモードの待ち(&A)"), base);
    form->addRow(QStringLiteral("　一文字ごとに(&C)"), each);
    auto check = [](const char* text, bool on) {
        auto* box = new QCheckBox(QString::fromUtf8(text));
        box->setChecked(on);
        return box;
    };
    QCheckBox* skipAll = check("Ctrl で未読の文章もスキップする(&S)", prefs.SkipAllText);
    QCheckBox* atOnce = check("文字の表示中のクリックでページ全体を表示する(&W)", prefs.ClickShowsPage);
    QCheckBox* ask = check("プレイ中の終了を確認する(&Q)", prefs.AskBeforeQuit);
    QCheckBox* clip = check("ページの文章をクリップボードにコピーする(&T)", prefs.CopyPagesToClipboard);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    for (QCheckBox* box : {skipAll, atOnce, ask, clip}) layout->addWidget(box);
    layout->addWidget(buttons);
    // Esc and closing the window reject the dialog as Cancel does. After OK the dialog is only
    // hidden, so its controls can still be read.
    if (dialog.exec() != QDialog::Accepted) return false;
    prefs.MusicVolume = music->value();
    prefs.EffectVolume = effects->value();
    prefs.AutoPauseBaseMs = base->value();
    prefs.AutoPausePerCharacterMs = each->value();
    prefs.SkipAllText = skipAll->isChecked();
    prefs.ClickShowsPage = atOnce->isChecked();
    prefs.AskBeforeQuit = ask->isChecked();
    prefs.CopyPagesToClipboard = clip->isChecked();
    return true;
}
