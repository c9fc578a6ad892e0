#pragma once
// The text engine's class names, for headers that pass them by pointer or reference.

class zRange;
class zRun;
class zPosition;
class zStyling;
class zEmbeddedStyling;
class zBasedStyling;
class zTextStyling;
class zParagraphStyling;
class zStylingSet;
class zParagraph;
class zStyledParagraph;
class zTextAggregateParagraph;
class zLine;
class zFont;
class zFontSet;
class zTextAggregateElement;
class zTextInit;
