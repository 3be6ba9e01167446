// comment
{ brace comment } (* paren comment *) begin
  s := 'it''s // in { in }'; // gone
end.
