#pragma once
// The data module: created first at start-up and alive for the whole run.
// It holds the shared datasets that many screens use; the connection is
// serverConnection() of the call path.

#include "platform/base/data/DataSet.h"

#include <QObject>

class TCM : public QObject {
    Q_OBJECT
public:
    explicit TCM(QObject *parent = nullptr);

    DataSet CDS_Hyxx;     // member packet of Update_Member (fields set by the member dialog)
    DataSet CDS_Ygcz;     // locker-rental packet
    DataSet CDS_Jsdj;     // check-in packet of Update_HySk
    DataSet CDS_Czy;      // the operator list loaded at log-in
    DataSet CDS_SelectHy; // result of a member look-up (front desk and member picker)
};

// The single instance; made by the program's start-up (tests make their own).
// Kept in the operator session (core/state/OperatorSession.h).
extern TCM *&CM;
