// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "core/db/person_record.h"

// The two record layouts of the comma-separated person file: the column each field of a record goes to.
namespace PersonFileLayout {

// What the export writes: 15 fields, every column but ID and REFERRED, with this header.
inline constexpr std::array<Col, 15> kFull = {
    Col::PREFIX, Col::FIRST_NAME, Col::LAST_NAME, Col::SUFFIX,     Col::COMPANY, Col::ADDR,  Col::CITY, Col::STATE,
    Col::ZIP,    Col::PHONE,      Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL,  Col::TITLE, Col::NOTES};
inline constexpr std::array<const char*, 15> kFullHeader = {
    "PRE", "FNAME", "LNAME", "SUF", "ORG", "ADR", "CTY", "ST", "ZIP", "PH", "FAX", "HM", "EMAIL", "TITLE", "NOTE"};

// The short layout of other programs: 13 fields without prefix and suffix; its header begins with "FIRST".
inline constexpr std::array<Col, 13> kShort = {
    Col::FIRST_NAME, Col::LAST_NAME, Col::COMPANY,    Col::ADDR,   Col::CITY,  Col::STATE, Col::ZIP,
    Col::PHONE,      Col::FAX_PHONE, Col::HOME_PHONE, Col::E_MAIL, Col::TITLE, Col::NOTES};

} // namespace PersonFileLayout
