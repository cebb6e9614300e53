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
#include "ui/main_window/main_window_look.h"
#include "ui/main_window/window_geometry.h"
#include "ui/main_window/window_placement.h"

#include <QCloseEvent>

frmEdit::frmEdit(AppContext& app, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::frmEdit), m_app(app) {
    ui->setupUi(this);
    setWindowIcon(ButtonImages::windowIcon());
    m_data1 = new RecordSource(this);
    m_data1->setObjectName(QStringLiteral("Data1"));
    m_data2 = new ReferSource(this);
    m_data2->follow(*m_data1);
    m_jmp = MainWindowLook::buildLetterBar(ui->client);
    MainWindowLook::applyLook(*this, *ui);
    bindFields();
    connectActions();
    setOuterHeight(MainGeometry::kCompactHeight);
    ui->Text3->setFocus();
}

frmEdit::~frmEdit() = default;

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
    picture->setBackColor(MainWindowLook::kWhite);
    picture->repaint();
    guarded(action);
    picture->setBackColor(MainWindowLook::kLightGrey);
}

int frmEdit::outerHeight() const {
    return WindowPlacement::outerHeight(*ui->client);
}

void frmEdit::setOuterHeight(int heightTwips) {
    WindowPlacement::setOuterHeight(*this, *ui->client, heightTwips);
}

int frmEdit::leftTwips() const {
    return WindowPlacement::leftTwips(*this);
}

int frmEdit::topTwips() const {
    return WindowPlacement::topTwips(*this);
}

bool frmEdit::load() {
    WindowPlacement::place(*this, *ui->client, m_app.settings);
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
