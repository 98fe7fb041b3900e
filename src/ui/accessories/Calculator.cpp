// The one-line calculator window.
#include "ui/accessories/Calculator.h"

#include "ui/ErrorBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>

namespace {

QString decimalSeparator() {
    // Never the C library's: the process keeps LC_NUMERIC at "C" for libmpv.
    return QLocale().decimalPoint();
}

} // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Calc"));
    move(192, 113);

    Disp = new QLineEdit(this);
    Disp->setObjectName("Disp");
    Disp->setToolTip(QStringLiteral("X+ or -,/,*,^,s Y"));
    Disp->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    Help1 = PopupMenu1->addAction(QStringLiteral("&Help"));
    Help1->setObjectName("Help1");
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    Exit1 = PopupMenu1->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName("Exit1");
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    // The shortcuts work while the field has the focus; the menu replaces the field's own.
    for (QAction* a : {Help1, Exit1}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        Disp->addAction(a);
    }
    Disp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Disp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Disp->mapToGlobal(at)); });
    connect(Help1, &QAction::triggered, this, [this] { qarn::guarded([&] { Help1Click(); }); });
    connect(Exit1, &QAction::triggered, this, [this] { qarn::guarded([&] { Exit1Click(); }); });

    // The window is its field, wide enough for the longest result a 32-bit value gives; it may
    // be made wider, and keeps the field's height.
    const QFontMetrics metrics = Disp->fontMetrics();
    const int frame = Disp->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x');
    Disp->setMinimumWidth(metrics.horizontalAdvance(QLatin1String(kWidestResult)) + frame + 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Disp);
    resize(sizeHint());
    setFixedHeight(sizeHint().height());
    FormCreate();
}

QString TForm2::helpText(bool english) {
    if (english)
        return QStringLiteral("   Tarvel one edit calculator help.\n"
                              "Write in edit formula in one mod with '='\n"
                              "Example: 2+4=.In edit will be result 6.\n"
                              "Mod can be:+,-,*,/,^,S.\n"
                              "S-power first digit.\n"
                              "Good luck and happy using!");
    return QStringLiteral("   Помощь по Qarn calc.\n"
                          "Запишите пример с =\n"
                          "Например: 2+4=.Возникнет результат 6.\n"
                          "Знаком может быть:+,-,*,/,^,S.\n"
                          "S-степень первого числа.\n"
                          "Удачного использования!");
}

void TForm2::FormCreate() {
    CalcHelpTexts[0] = helpText(true);
    CalcHelpTexts[1] = helpText(false);
}

void TForm2::Take() {
    Calc.Take(Disp->text(), decimalSeparator());
}

bool TForm2::DispKeyPress(QChar key) {
    if (key != u'\r' && key != u'=')
        return false;
    Disp->setFocus();
    Take();
    Calc.evaluate();
    Disp->setText(qarn::formatResult(static_cast<double>(Calc.CalcResult), decimalSeparator()));
    // The caret stands at the start of the replaced text, where the "=" then goes.
    Disp->setCursorPosition(0);
    return true;
}

bool TForm2::eventFilter(QObject* watched, QEvent* e) {
    if (watched != Disp || e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    if (!enter && text.size() != 1)
        return false;
    QChar c = enter ? QChar(u'\r') : text[0];
    if (c >= u'a' && c <= u'z') {
        Disp->insert(QString(c.toUpper()));
        return true;
    }
    bool evaluated = false;
    bool failed = true;
    qarn::guarded([&] {
        evaluated = DispKeyPress(c);
        failed = false;
    });
    if (failed)
        return true; // the key is dropped with the failed evaluation
    if (evaluated && c == u'=') {
        Disp->insert(QStringLiteral("="));
        return true;
    }
    return evaluated; // Enter adds nothing to a one-line field
}

void TForm2::Help1Click() {
    qarn::showMessage(CalcHelpTexts[IsEnglish ? 0 : 1]);
}

void TForm2::Exit1Click() {
    hide();
    emit hiddenByItself();
}

void TForm2::FormClose() {
    emit hiddenByItself();
}

void TForm2::closeEvent(QCloseEvent* e) {
    qarn::guarded([&] { FormClose(); });
    // Hidden, not destroyed.
    e->accept();
}
