#include "core/net/TCM.h"

TCM *CM = nullptr;

TCM::TCM(QObject *parent) : QObject(parent)
{
}
