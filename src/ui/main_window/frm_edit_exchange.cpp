// SPDX-License-Identifier: GPL-3.0-or-later
// The Data menu's exchange with other address books and spreadsheets, handed to ExchangeActions.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/records/record_source.h"
#include "core/records/refer_source.h"
#include "ui/interchange/exchange_actions.h"

void frmEdit::connectExchange() {
    ExchangeActions::Window hooks{
        [this] { storeTyped(); },
        [this] { return groupPattern(); },
        [this]() -> DataConnection& { return *m_data1->connection(); },
        [this] {
            // The import writes on Data1's connection, which the referred-by list does not see as another's.
            m_data2->Refresh();
            reZINDOall();
        },
    };
    m_exchange = std::make_unique<ExchangeActions>(m_app, this, hooks);
    ExchangeActions& x = *m_exchange;
    connect(ui->mvcfimport, &QAction::triggered, this, [this, &x] { guarded([&x] { x.ImportVCard(); }); });
    connect(ui->mvcfexport, &QAction::triggered, this, [this, &x] { guarded([&x] { x.ExportVCard(); }); });
    connect(ui->mcsvimport, &QAction::triggered, this, [this, &x] { guarded([&x] { x.ImportTable(); }); });
    connect(ui->mcsvexport, &QAction::triggered, this, [this, &x] { guarded([&x] { x.ExportTable(); }); });
}
