#pragma once
// The base member query every member list and look-up starts from: the
// member's columns, its card type and branch, and the computed texts
// (status, calendar and birthday, visits). Ends in "where 1=1 " so that
// callers append "and ..." conditions.

#include <QString>

QString BuildMember_SQL();
