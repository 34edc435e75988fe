#pragma once
// The XML document classes for scripts (TJvSimpleXML and its elements,
// element lists, attributes and attribute lists) over platform/xml.

// Joins the classes to the global unit; later calls do nothing.
void RegisterXmlScriptClasses();
