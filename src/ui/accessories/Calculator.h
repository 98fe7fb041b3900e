// The one-line calculator window: the field, its context menu, and the formula's evaluation.
#pragma once

#include "core/calc/Calculator.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLineEdit* Disp = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* Exit1 = nullptr;

    // The language of the help, fixed each time the main window shows the calculator.
    bool IsEnglish = true;
    QString CalcHelpTexts[2]; // English, Russian
    qarn::CalcState Calc;

    static QString helpText(bool english);

    void FormCreate();
    // A character typed into Disp (already upper-cased); true when "=" or Enter evaluated the
    // formula. Throws the calculator's errors, the field unchanged.
    bool DispKeyPress(QChar key);
    void Take();
    void Help1Click();
    void Exit1Click();
    void FormClose();

    // The longest text a result can take: negative, all its digits and a two-digit exponent.
    static constexpr const char* kWidestResult = "-1.40129846432482E-45";

signals:
    // Hidden by its own menu or its close button, not by the main window's menu.
    void hiddenByItself();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
