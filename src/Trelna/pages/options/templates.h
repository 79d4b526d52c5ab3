#pragma once

#include "Trelna/pages/options/shared_list.h"
#include "Trelna/tables/schemes_of_work.h"

// Scheme of work templates: the tab that lists them, and the page on which a new one is made.

namespace options {

using SchemeTemplate = CSchemeOfWorkTemplate::schemeOfWorkTemplate;
using TemplateFields = std::vector<CSchemeOfWorkTemplate::templateField>;

void addTemplatesTab(const wux::Page& page, wux::Rect area);
void fillTemplatesTab(const wux::Page& page, const std::vector<std::wstring>& names);
void handleTemplatesCommand(const wux::Page& page, int command, const void* data);

/// Shows the stored template beside the list.
void showTemplate(const wux::Page& page, const std::wstring& name);

/// Lists the templates again, and empties the edit in which the new one was named.
bool listSavedTemplate(const wux::Page& page, std::wstring& error);

void openNewTemplate(wux_raw& window, const std::wstring& name);

/// Gives the list the columns of a template's fields.
void addFieldList(const wux::Page& page, wux::Listview list);
void fillFieldList(const wux::Page& page, int listId, const TemplateFields& fields);

} // namespace options
