// Placeholder until the form's scene lands.
namespace vantrel {}
