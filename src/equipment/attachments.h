#pragma once
// The attachments of lifting equipment and its inspections are those every
// register keeps in the table prilohy (the data layer's attachment store);
// the equipment register names them as its own.
#include "attachmentstore.h"

namespace tz::eq {

using tz::db::addAttachment;
using tz::db::addPhoto;
using tz::db::defectAttachments;
using tz::db::maxPhotoSize;
using tz::db::photoProblem;
using tz::db::photoType;
using tz::db::Attachment;
using tz::db::attachment;
using tz::db::attachmentContents;
using tz::db::attachmentCopyPath;
using tz::db::attachmentNameProblem;
using tz::db::AttachmentOwner;
using tz::db::attachments;
using tz::db::attachmentsFolder;
using tz::db::inspectionOwner;
using tz::db::maxAttachmentSize;
using tz::db::openAttachmentList;
using tz::db::removeAttachment;
using tz::db::removeAttachments;
using tz::db::saveAttachmentAs;
using tz::db::setMaxAttachmentSize;
using tz::db::writeAttachmentCopy;

} // namespace tz::eq
