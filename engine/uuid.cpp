/*
 * Makes UUID text with QUuid, leaving out the braces toString adds by default.
 */
#include "engine/uuid.h"

#include <QUuid>

std::string new_uuid_v4() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

std::string nil_uuid() { return QUuid().toString(QUuid::WithoutBraces).toStdString(); }
