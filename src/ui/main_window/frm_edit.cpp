#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/app/dialogs.h"
#include "core/app/maker_info.h"
#include "core/db/count_people.h"
#include "core/db/data_connection.h"
#include "core/db/saved_query.h"
#include "core/records/record_source.h"
#include "core/records/refer_list.h"
#include "core/records/refer_source.h"
#include "core/records/row_set.h"
#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/app/program_end.h"
#include "ui/app/twips.h"
#include "ui/main_window/button_images.h"
#include "ui/main_window/click_label.h"
#include "ui/main_window/field_binder.h"
#include "ui/main_window/window_geometry.h"

#include <algorithm>

#include <QCloseEvent>
#include <QListView>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>

using namespace MainGeometry;

namespace {
const QColor kLightGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);

// The referred-by list drops down below the box, as a classic drop-down list does, instead of the menu-like
// popup over it that some styles use; that popup is also sized by measuring every one of thousands of names.
class DropDownListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}
} // namespace

frmEdit::frmEdit(AppContext& app, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmEdit), m_app(app) {
    ui->setupUi(this);
    setWindowIcon(ButtonImages::windowIcon());
    m_data1 = new RecordSource(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    m_data2 = new ReferSource(this);
    m_data2->follow(*m_data1);
    buildLetterBar();
    applyLook();
    bindFields();
    connectActions();
    setOuterHeight(kCompactHeight);
    ui->Text3->setFocus();
}

frmEdit::~frmEdit() = default;

void frmEdit::buildLetterBar() {
    for (int i = 0; i < 26; ++i) {
        auto* j = new ClickLabel(ui->client);
        j->setObjectName(QStringLiteral("Jmp_%1").arg(i));
        j->setProperty("index", i);
        j->setText(QString(QChar(65 + i)));
        j->setGeometry(px(960 + 240 * i), px(5040), px(255), px(255));
        j->setFont(classicFont(9.75, true));
        j->setFocusPolicy(Qt::NoFocus);
        // White on dark grey with a single flat black border.
        j->setStyleSheet(QStringLiteral("ClickLabel { color: white; background-color: rgb(128,128,128); "
                                        "border: 1px solid black; }"));
        m_jmp[i] = j;
    }
}

void frmEdit::applyLook() {
    setFont(classicFont());
    setColour(ui->client, QPalette::Window, kLightGrey);
    setColour(ui->client, QPalette::Button, kLightGrey);
    ui->client->setAutoFillBackground(true);
    menuBar()->setFont(classicFont(8.25, false));

    for (QWidget* w : {static_cast<QWidget*>(ui->Text14), static_cast<QWidget*>(ui->hlp),
                       static_cast<QWidget*>(ui->blankLAB), static_cast<QWidget*>(ui->Command1)})
        w->setFont(classicFont(8.25, false));
    setColour(ui->blankLAB, QPalette::WindowText, QColor(255, 0, 0));
    // The referred-by list: black text on white.
    QPalette listPal = ui->DBCombo1->palette();
    for (QPalette::ColorRole r : {QPalette::Base, QPalette::Button, QPalette::Window})
        listPal.setColor(r, kWhite);
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        listPal.setColor(r, Qt::black);
    ui->DBCombo1->setPalette(listPal);
    // Thousands of names: the box is sized by the form, never by its contents.
    ui->DBCombo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->DBCombo1->setMinimumContentsLength(1);
    ui->DBCombo1->setMaxVisibleItems(12);
    // Owned by the window, created after the box, so it outlives the box.
    auto* listStyle = new DropDownListStyle;
    listStyle->setParent(this);
    ui->DBCombo1->setStyle(listStyle);
    if (auto* view = qobject_cast<QListView*>(ui->DBCombo1->view()))
        view->setUniformItemSizes(true);

    const std::pair<ClickLabel*, QPixmap> pictures[] = {
        {ui->Picture4, ButtonImages::addPerson()}, {ui->Picture1, ButtonImages::envelope()},
        {ui->Picture2, ButtonImages::previous()},  {ui->Picture3, ButtonImages::next()},
        {ui->Picture5, ButtonImages::search()},    {ui->Picture6, ButtonImages::exit()},
    };
    for (const auto& [picture, image] : pictures) {
        picture->setPixmap(image);
        picture->setBackColor(kLightGrey);
    }
    ui->hlp->setText(QStringLiteral("enter/edit data"));
    ui->RecLook->clear();

    // The separators carry the names they have in the menu design.
    const QList<QAction*> edit = ui->mpeople->actions(), info = ui->minfo->actions();
    for (QAction* a : edit)
        if (a->isSeparator())
            a->setObjectName(QStringLiteral("line"));
    for (QAction* a : info)
        if (a->isSeparator())
            a->setObjectName(QStringLiteral("ll"));
}

void frmEdit::bindFields() {
    m_binder = new FieldBinder(*m_data1, this);
    m_binder->onError = [this](const DataError& e) { m_app.dialogs.message(e.message()); };
    for (QWidget* w : ui->client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant name = w->property("boundColumn");
        if (!name.isValid())
            continue;
        const int index = columnIndex(name.toString());
        Q_ASSERT(index >= 0);
        const Col column = static_cast<Col>(index);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            m_binder->bind(line, column);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            m_binder->bind(plain, column);
        else if (auto* list = qobject_cast<QComboBox*>(w))
            m_binder->bind(list, m_data2->list(), column);
    }
}

void frmEdit::connectActions() {
    connect(ui->Picture2, &ClickLabel::clicked, this, [this] { pictureAction(ui->Picture2, [this] { GoPrev(); }); });
    connect(ui->Picture3, &ClickLabel::clicked, this, [this] { pictureAction(ui->Picture3, [this] { GoNext(); }); });
    connect(ui->Picture4, &ClickLabel::clicked, this, [this] { pictureAction(ui->Picture4, [this] { AddPerson(); }); });
    connect(ui->Picture6, &ClickLabel::clicked, this, [this] { ExitEdit(); });
    connect(ui->mnuadd, &QAction::triggered, this, [this] { guarded([this] { AddPerson(); }); });
    connect(ui->mabout, &QAction::triggered, this, [this] { AboutMessage(); });
    connect(m_data1, &RecordSource::editDropped, this,
            [this](qint64, const QString& reason) { m_app.dialogs.message(reason); });
}

void frmEdit::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
    }
}

void frmEdit::pictureAction(ClickLabel* picture, const std::function<void()>& action) {
    picture->setBackColor(kWhite);
    picture->repaint();
    guarded(action);
    picture->setBackColor(kLightGrey);
}

int frmEdit::outerHeight() const {
    return twips(ui->client->height()) + kNonClient;
}

void frmEdit::setOuterHeight(int heightTwips) {
    const int clientPx = std::max(0, px(heightTwips - kNonClient));
    ui->client->setFixedSize(px(kClientWidth), clientPx);
    setFixedSize(px(kClientWidth), clientPx + menuBar()->sizeHint().height());
}

int frmEdit::leftTwips() const {
    return twips(frameGeometry().left());
}

int frmEdit::topTwips() const {
    return twips(frameGeometry().top());
}

void frmEdit::place() {
    const AppSettings& s = m_app.settings;
    // The window cannot be resized, so only the two designed heights are meaningful; a damaged placement file
    // never makes the window unusable.
    setOuterHeight(s.MainHeight == 0 ? kCompactHeight : std::clamp<int>(s.MainHeight, kCompactHeight, kFullHeight));
    const QRect screen = this->screen() ? this->screen()->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
    const int screenW = twips(screen.width()), screenH = twips(screen.height());
    long long left = s.MainLeft == 0 ? twips(screen.left()) + screenW / 2 - kOuterWidth / 2 : s.MainLeft;
    long long top = s.MainTop == 0 ? twips(screen.top()) + screenH / 2 - outerHeight() / 2 : s.MainTop;
    // A place off every screen (a screen that is gone, a damaged file) gives way to the centre.
    const QRect titleBar(px(static_cast<double>(left)), px(static_cast<double>(top)), px(kOuterWidth), px(kNonClient));
    if (!screen.intersects(titleBar)) {
        left = twips(screen.left()) + screenW / 2 - kOuterWidth / 2;
        top = twips(screen.top()) + screenH / 2 - outerHeight() / 2;
    }
    QWidget::move(px(static_cast<double>(left)), px(static_cast<double>(top)));
}

bool frmEdit::load() {
    place();
    try {
        m_data1->setDatabaseName(m_app.dataFile());
        m_data1->setRecordSource(QStringLiteral("DATA"));
        m_data1->Refresh();
        m_data2->Refresh();
        m_state.SearchPattern = QStringLiteral("*");
        m_state.TotalCount = CountPeople(m_app.dataFile());
        m_state.GroupCount = m_state.TotalCount;
        m_state.CurrentPosition = m_data1->recordset()->AbsolutePosition();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return false;
    }
    HlpRedo();
    m_app.settings.Relocating = 0;
    return true;
}

void frmEdit::CalcRec() {
    if (m_state.SearchPattern == QLatin1String("*")) {
        m_state.TotalCount = CountPeople(m_app.dataFile());
        m_state.GroupCount = m_state.TotalCount;
        return;
    }
    if (m_state.GroupCount == 0) {
        // The keyword group has become empty: everybody again, the pattern stays.
        ui->ZindoBox->setText(QStringLiteral("<all>"));
        m_state.GroupSet = m_data1->openRowSet(RowSourceName::Data);
        m_data1->setRecordset(m_state.GroupSet);
        m_state.TotalCount = CountPeople(m_app.dataFile());
        m_state.GroupCount = m_state.TotalCount;
    }
    RowSet* rs = m_data1->recordset();
    if (!rs->isEOF()) {
        rs->MoveLast();
        m_state.GroupCount = rs->RecordCount();
        rs->MoveFirst();
    }
    m_state.TotalCount = CountPeople(m_app.dataFile());
}

void frmEdit::HlpRedo() {
    const PositionTexts t =
        positionTexts(m_state.CurrentPosition + 1, m_state.GroupCount, m_state.TotalCount, ui->ZindoBox->text());
    m_state.PositionText = t.sentence;
    ui->RecLook->setText(t.shortForm);
    ui->hlp->setText(m_state.PositionText);
}

void frmEdit::NextPrevCheck() {
    RowSet* rs = m_data1->recordset();
    m_state.CurrentPosition = rs ? rs->AbsolutePosition() : -1;
    const int pos = m_state.CurrentPosition, g = m_state.GroupCount;
    ui->Picture2->setVisible(!(pos == 0 || g == 1) && g != 0);
    ui->Picture3->setVisible(!(pos + 1 == g || g == 1) && g != 0);
    HlpRedo();
    m_data2->keepCurrent();
}

bool frmEdit::Rec_Check() {
    if (m_state.GroupCount == 1)
        return false;
    RowSet* rs = m_data1->recordset();
    if (!rs || (rs->isBOF() && rs->isEOF())) {
        if (YesNo(m_app.dialogs, QStringLiteral("No data in system, exit?"), QStringLiteral("No data")))
            ExitEdit();
        else
            AddPerson();
        return false;
    }
    return true;
}

bool frmEdit::discardUnnamed() {
    if (!ui->Text2->text().isEmpty() || !ui->Text1->text().isEmpty())
        return false;
    RowSet* rs = m_data1->recordset();
    if (!rs)
        return false;
    if (rs->isAdding()) {
        // A new row that was never stored: dropping it is all there is to do.
        rs->CancelUpdate();
        m_binder->refill();
        return false;
    }
    try {
        rs->Delete();
    } catch (const std::exception&) {
        // Ignored: most often there is no current row to delete.
        return false;
    }
    return true;
}

void frmEdit::Discardo() {
    discardUnnamed();
}

void frmEdit::recountAfterDiscard() {
    m_state.TotalCount = CountPeople(m_app.dataFile());
    m_state.GroupCount =
        m_state.SearchPattern == QLatin1String("*") ? m_state.TotalCount : std::max(0, m_state.GroupCount - 1);
}

void frmEdit::step(bool forward) {
    BusyPointer busy;
    const bool dropped = discardUnnamed();
    const bool groupOfOne = m_state.GroupCount == 1;
    if (!Rec_Check()) {
        // The only person of the group had no name and is gone: the display says so.
        if (dropped && groupOfOne) {
            recountAfterDiscard();
            NextPrevCheck();
        }
        return;
    }
    RowSet* rs = m_data1->recordset();
    if (forward)
        rs->MoveNext();
    else
        rs->MovePrevious();
    if (forward ? rs->isEOF() : rs->isBOF()) {
        // Past either end: back to the person at that end, and the display stays as it was.
        if (forward)
            rs->MovePrevious();
        else
            rs->MoveNext();
        if (!dropped)
            return;
    }
    if (dropped)
        recountAfterDiscard();
    NextPrevCheck();
}

void frmEdit::GoNext() {
    step(true);
}

void frmEdit::GoPrev() {
    step(false);
}

void frmEdit::AddPerson() {
    BusyPointer busy;
    // The person being edited is stored first. When that fails (a value the data file refuses, a full disk)
    // the user is told and stays on the person, with what they typed still there.
    if (!storeOrTell())
        return;
    m_state.GroupSet = m_data1->openRowSet(RowSourceName::Data);
    m_state.GroupSet->AddNew();
    m_state.GroupSet->setField(Col::LAST_NAME, QStringLiteral(""));
    const qint64 id = m_state.GroupSet->Update();
    m_data2->personWritten(id);
    m_data1->setRecordset(m_state.GroupSet);
    // An empty last name sorts before every named person, so the new person is the first row.
    m_data1->Refresh();
    CalcRec();
    NextPrevCheck();
}

void frmEdit::Activate() {
    if (m_activating || m_exiting)
        return;
    m_activating = true;
    guarded([this] {
        RowSet* rs = m_data1->recordset();
        if (rs && rs->isBOF() && rs->isEOF() && !rs->isAdding()) {
            // No people: the fields stand for a new person, stored when it is saved.
            rs->AddNew();
            m_binder->refill();
            CalcRec();
            NextPrevCheck();
        }
        // The search window's hand-over joins here together with the search window.
        HlpRedo();
    });
    m_activating = false;
}

bool frmEdit::storeOrTell() {
    try {
        m_data1->UpdateRecord();
        return true;
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return false;
    }
}

void frmEdit::AboutMessage() {
    const QString text = QStringLiteral("Brisol Zindo") + CR + CR + QString::fromUtf8(maker::street) + CR +
                         QString::fromUtf8(maker::city) + CR + CR + QString::fromUtf8(maker::phone) + CR + CR +
                         QString::fromUtf8(maker::email) + CR + CR + QString::fromUtf8(maker::web);
    m_app.dialogs.message(text, QStringLiteral("Zindo"));
}

void frmEdit::ExitEdit() {
    {
        BusyPointer busy;
        Discardo();
        try {
            m_data1->UpdateRecord();
        } catch (const DataError& e) {
            // Leaving never loses typed text without the user's word.
            if (!YesNo(m_app.dialogs,
                       QStringLiteral("The changes to this person could not be saved:") + CR + e.message() + CR +
                           QStringLiteral("Leave Zindo without them?"),
                       QStringLiteral("Zindo")))
                return;
        }
        AppSettings& s = m_app.settings;
        s.MainTop = topTwips();
        s.MainLeft = leftTwips();
        s.MainHeight = outerHeight();
        m_app.files.SaveWindowPlace(s);
        m_exiting = true;
        close();
    }
    ProgramEnd::end(0);
}

void frmEdit::closeEvent(QCloseEvent* e) {
    if (!m_exiting && m_app.settings.Relocating == 0) {
        e->ignore();
        ExitEdit();
        return;
    }
    e->accept();
}

void frmEdit::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}
